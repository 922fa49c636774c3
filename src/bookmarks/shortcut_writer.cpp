#include "bookmarks/shortcut_writer.h"

#include "import/favorites_scan.h"
#include "platform/app_error.h"
#include "platform/file_ops.h"
#include "platform/file_replace.h"
#include "platform/platform.h"
#include "web/shortcut_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <array>
#include <string>

namespace {

const QString kExtension = QStringLiteral(".url");
// A bookmark file with thousands of links of one title in one folder is
// hostile; the names run out there instead of the search growing without end.
constexpr int kMaxNumber = 10000;

// What Windows forbids in a name, and the full-width form each becomes.
constexpr char16_t kForbidden[] = u"\\/:*?\"<>|";
constexpr char16_t kFullWidth[] = u"＼／：＊？＂＜＞｜";

bool isControl(char16_t c)
{
    return c < 0x20 || c == 0x7F;
}

// Whether Windows takes the name for a device: the part before the first
// dot, trailing spaces aside, is CON, PRN, AUX, NUL, COM1-9 or LPT1-9.
bool isDeviceName(const QString& name)
{
    QString stem = name.left(name.indexOf(QLatin1Char('.')));
    while (stem.endsWith(QLatin1Char(' ')))
        stem.chop(1);
    stem = stem.toUpper();
    if (stem == QLatin1String("CON") || stem == QLatin1String("PRN") || stem == QLatin1String("AUX") ||
        stem == QLatin1String("NUL"))
        return true;
    return stem.size() == 4 && (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT"))) &&
           stem[3] >= QLatin1Char('1') && stem[3] <= QLatin1Char('9');
}

QString cutToBytes(const QString& text, int maxBytes)
{
    qsizetype end = 0;
    int bytes = 0;
    while (end < text.size()) {
        const bool pair = text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate();
        const char16_t c = text[end].unicode();
        const int size = pair ? 4 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        if (bytes + size > maxBytes)
            break;
        bytes += size;
        end += pair ? 2 : 1;
    }
    return text.left(end);
}

void chopTrailingDotsAndSpaces(QString& name)
{
    qsizetype end = name.size();
    while (end > 0 && (name[end - 1] == QLatin1Char('.') || name[end - 1] == QLatin1Char(' ')))
        --end;
    name.truncate(end);
}

QString cleaned(const QString& title, int maxBytes, unsigned& changes)
{
    QString name;
    name.reserve(title.size());
    for (qsizetype i = 0; i < title.size(); ++i) {
        const QChar c = title[i];
        if (c.isHighSurrogate() && i + 1 < title.size() && title[i + 1].isLowSurrogate()) {
            name += c;
            name += title[++i];
        } else if (isControl(c.unicode()) || c.isSurrogate()) {
            changes |= kControlCharacters;
        } else if (const char16_t* at = std::char_traits<char16_t>::find(kForbidden, 9, c.unicode())) {
            name += QChar(kFullWidth[at - kForbidden]);
            changes |= kForbiddenCharacters;
        } else {
            name += c;
        }
    }
    qsizetype lead = 0;
    while (lead < name.size() && name[lead] == QLatin1Char('.'))
        ++lead;
    const qsizetype before = name.size();
    name.remove(0, lead);
    chopTrailingDotsAndSpaces(name);
    if (name.size() != before)
        changes |= kEdgeDotsOrSpaces;
    if (isDeviceName(name)) {
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        name.insert(dot < 0 ? name.size() : dot, QLatin1Char('_'));
        changes |= kDeviceName;
    }
    const qsizetype full = name.size();
    name = cutToBytes(name, maxBytes);
    chopTrailingDotsAndSpaces(name);
    if (name.size() != full)
        changes |= kCut;
    // A cut that left a device name again: its last character makes way.
    if (isDeviceName(name)) {
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        name[(dot < 0 ? name.size() : dot) - 1] = QLatin1Char('_');
    }
    return name;
}

// The names a title takes in turn: the title, "title (2)", "title (3)", ...,
// each with the extension within the 255 bytes of a name. The title is
// cut once for each length of the counter, not once for each number.
class NameSequence {
public:
    NameSequence(const QString& title, const QString& fallback, const QString& extension)
        : title_(title), fallback_(fallback), extension_(extension)
    {
    }
    // Name n (from 1) and the changes its title went through.
    QString name(int n, unsigned* changes)
    {
        const QString counter = n == 1 ? QString() : QStringLiteral(" (%1)").arg(n);
        Base& base = bases_[size_t(counter.size())];
        if (!base.made) {
            const int room = kMaxNameBytes - int(extension_.size() + counter.size());
            base.text = safeFileName(title_, fallback_, room, &base.changes);
            base.made = true;
        }
        *changes = base.changes;
        return base.text + counter + extension_;
    }

private:
    static constexpr int kMaxNameBytes = 255;
    struct Base {
        bool made = false;
        QString text;
        unsigned changes = 0;
    };
    QString title_;
    QString fallback_;
    QString extension_;
    std::array<Base, 10> bases_;  // by the length of the counter, " (10000)" at most
};

}  // namespace

QStringList nameChangeTexts(unsigned changes)
{
    static const std::pair<NameChange, const char*> kTexts[] = {
        {kForbiddenCharacters, "Windows で使えない文字を全角に"},
        {kControlCharacters, "制御文字を除いた"},
        {kEdgeDotsOrSpaces, "先頭の点や末尾の点・空白を除いた"},
        {kDeviceName, "Windows の装置名に _ を付けた"},
        {kCut, "255 バイトに切り詰めた"},
    };
    QStringList texts;
    for (const auto& [bit, text] : kTexts)
        if (changes & bit)
            texts << QString::fromUtf8(text);
    return texts;
}

QString safeFileName(const QString& title, const QString& fallback, int maxBytes, unsigned* changes)
{
    unsigned titleChanges = 0;
    QString name = cleaned(title, maxBytes, titleChanges);
    if (changes)
        *changes = titleChanges;
    if (!name.isEmpty())
        return name;
    unsigned ignored = 0;
    name = cleaned(fallback, maxBytes, ignored);
    return name.isEmpty() ? QStringLiteral("_") : name;
}

// Empty for an address without a host, such as a mailto: one; safeFileName then falls back to "_".
QString hostOf(const QString& url)
{
    return QUrl(url).host();
}

ShortcutWriter::ShortcutWriter(const QString& root, bool countOnly)
    : ShortcutWriter(root, countOnly ? Mode::Count : Mode::Write)
{
}

ShortcutWriter::ShortcutWriter(const QString& root, Mode mode) : root_(QDir::cleanPath(root)), mode_(mode) {}

QHash<QString, QString>& ShortcutWriter::namesIn(const QString& folder)
{
    auto it = names_.find(folder);
    if (it == names_.end()) {
        QHash<QString, QString> names;
        const QStringList entries =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& entry : entries)
            names.insert(platform::foldCase(entry), entry);
        it = names_.insert(folder, names);
    }
    return *it;
}

// The map comes first because a shortcut from a count-only run has no file to read.
QString ShortcutWriter::urlOf(const QString& path)
{
    const auto it = writtenUrls_.constFind(path);
    return it != writtenUrls_.constEnd() ? *it : readShortcutUrl(path);
}

QString ShortcutWriter::folderFor(const QStringList& names, QString* reason, std::vector<unsigned>* changes)
{
    QString folder = root_;
    QString key;
    for (const QString& title : names) {
        key += QLatin1Char('/') + title;
        const auto known = folders_.constFind(key);
        if (known != folders_.constEnd()) {
            folder = *known;
            continue;
        }
        NameSequence sequence(title, QStringLiteral("無題のフォルダ"), QString());
        unsigned nameChanges = 0;
        const QString first = sequence.name(1, &nameChanges);
        NameRun& run = folderRuns_[folder + QLatin1Char('/') + platform::foldCase(first)];
        QHash<QString, QString>& taken = namesIn(folder);
        while (run.shared.isEmpty() && run.next <= kMaxNumber) {
            const QString name = sequence.name(run.next, &nameChanges);
            QString path = folder + QLatin1Char('/') + name;
            if (const auto there = taken.constFind(platform::foldCase(name)); there != taken.constEnd()) {
                // An existing folder of the name, in whatever letter case, is
                // shared; a file, or a link that could lead out of the
                // Favorites folder, is not.
                path = folder + QLatin1Char('/') + *there;
                const QFileInfo info(path);
                if ((info.isDir() && !info.isSymLink()) || plannedFolders_.contains(path))
                    run.shared = path;
                else
                    ++run.next;
                continue;
            }
            if (mode_ == Mode::Count) {
                plannedFolders_.insert(path);
            } else if (!QDir().mkdir(path)) {
                *reason = QStringLiteral("フォルダを作れません: ") + path;
                return {};
            }
            taken.insert(platform::foldCase(name), name);
            run.shared = path;
            ++run.next;
            if (nameChanges != 0)
                changes->push_back(nameChanges);
        }
        if (run.shared.isEmpty()) {
            *reason = QStringLiteral("フォルダの名前が尽きました: ") + first;
            return {};
        }
        folders_.insert(key, run.shared);
        folder = run.shared;
    }
    return folder;
}

ShortcutResult ShortcutWriter::write(const BookmarkLink& link)
{
    ShortcutResult result;
    const QString folder = folderFor(link.folders, &result.reason, &result.folderChanges);
    if (folder.isEmpty())
        return result;
    NameSequence sequence(link.title, hostOf(link.url), kExtension);
    const QString first = sequence.name(1, &result.changes);
    NameRun& run = shortcutRuns_[folder + QLatin1Char('/') + platform::foldCase(first)];
    // Compared in the form the shortcut's URL line holds: one written before
    // in UTF-8 or by Windows counts as the same address.
    const QString address = asciiAddress(link.url);
    const auto found = [&](const QString& path) {
        result.changes = 0;
        result.kind = ShortcutResult::AlreadyThere;
        result.path = path;
        return result;
    };
    // The names below run.next are taken; the first of them that holds this
    // address is where the link already is.
    if (const auto there = run.addresses.constFind(address); there != run.addresses.constEnd())
        return found(*there);
    QHash<QString, QString>& taken = namesIn(folder);
    for (; run.next <= kMaxNumber; ++run.next) {
        const QString name = sequence.name(run.next, &result.changes);
        QString path = folder + QLatin1Char('/') + name;
        if (const auto there = taken.constFind(platform::foldCase(name)); there != taken.constEnd()) {
            // The name in another letter case is the same name, as on Windows.
            path = folder + QLatin1Char('/') + *there;
            const QString held = asciiAddress(urlOf(path));
            if (!run.addresses.contains(held))
                run.addresses.insert(held, path);
            if (held == address) {
                ++run.next;
                return found(path);
            }
            continue;
        }
        const QDateTime time = link.modified.isValid() ? link.modified : link.added;
        if (mode_ == Mode::Plan) {
            // A name that something took since the folder was read is
            // passed over as when writing; the file itself is made when
            // the change is carried out, and never over anything there.
            if (platform::itemKind(path) != platform::ItemKind::Missing) {
                taken.insert(platform::foldCase(name), name);
                --run.next;
                continue;
            }
            planned_.push_back(FileOperation::write(path, shortcutBytes(link.url), time));
        } else if (mode_ == Mode::Write) {
            // Made whole or not at all, so that a crash never leaves half a
            // shortcut for the import to read; a file that appeared since
            // the folder was read is never replaced: it is taken, and its
            // number looked at again as such.
            bool made = false;
            try {
                made = platform::createFile(path, shortcutBytes(link.url), time);
            } catch (const AppError& e) {
                result.reason = e.message();
                result.changes = 0;
                return result;
            }
            if (!made) {
                taken.insert(platform::foldCase(name), name);
                --run.next;
                continue;
            }
        }
        taken.insert(platform::foldCase(name), name);
        writtenUrls_.insert(path, link.url);
        run.addresses.insert(address, path);
        ++run.next;
        result.kind = ShortcutResult::Written;
        result.path = path;
        return result;
    }
    result.reason = QStringLiteral("名前が尽きました: ") + first;
    result.changes = 0;
    return result;
}
