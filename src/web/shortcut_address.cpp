/*
 * Rewrites the address inside an Internet shortcut file and then in the store's entry.
 * changeEntryAddress drives it: shortcutAddress checks and encodes the new address,
 * withChangedAddress builds the new bytes in memory, and the file is written before the store is
 * touched. The rewriting works on byte offsets, so text in an unknown encoding passes through
 * unaltered.
 */
#include "web/shortcut_address.h"

#include "platform/app_error.h"
#include "platform/platform.h"
#include "store/text_file.h"
#include "store/tsm.h"

#include <QUrl>

namespace {

// Internet shortcuts are a few hundred bytes; anything far larger is not one.
constexpr qint64 kMaxShortcutBytes = 1024 * 1024;

struct Line {
    qsizetype start;
    qsizetype length;  // without its line end
};

// Splits at CR LF, a lone CR or a lone LF. Blank lines are kept with length 0, but a line end at
// the very end adds no empty line after it: "a\r\nb" gives {0, 1} and {3, 1}.
std::vector<Line> linesOf(QByteArrayView bytes)
{
    std::vector<Line> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        lines.push_back({start, i - start});
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        lines.push_back({start, bytes.size() - start});
    return lines;
}

bool keyIs(QByteArrayView key, const char* name)
{
    return key.trimmed().compare(QByteArrayView(name), Qt::CaseInsensitive) == 0;
}

}  // namespace

std::optional<QString> shortcutAddress(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    // toEncoded percent-encodes what is not ASCII, so a path "/é" becomes "/%C3%A9" and Latin-1
    // loses nothing.
    return QString::fromLatin1(url.toEncoded());
}

std::optional<QByteArray> withChangedAddress(QByteArrayView shortcut, const QString& oldAddress,
                                             const QByteArray& newAddress)
{
    if (shortcut.startsWith("\xFF\xFE") || shortcut.startsWith("\xFE\xFF"))
        return std::nullopt;
    const bool utf8 = shortcut.startsWith("\xEF\xBB\xBF");
    QByteArray out;
    out.reserve(shortcut.size() + newAddress.size() * 2);
    qsizetype copied = 0;
    bool inShortcutSection = false;
    bool urlSeen = false;
    for (const Line& line : linesOf(shortcut)) {
        QByteArrayView text = shortcut.sliced(line.start, line.length);
        // The mark holds no line end, so the first line has at least these three bytes. Left in
        // place, it would hide a section header or key on that line.
        if (line.start == 0 && utf8)
            text = text.sliced(3);
        const QByteArrayView trimmed = text.trimmed();
        if (trimmed.startsWith('[') && trimmed.endsWith(']')) {
            inShortcutSection = keyIs(trimmed.sliced(1, trimmed.size() - 2), "InternetShortcut");
            continue;
        }
        const qsizetype eq = text.indexOf('=');
        if (eq <= 0)
            continue;
        const QByteArrayView value = text.sliced(eq + 1).trimmed();
        const QString valueText = utf8 ? QString::fromUtf8(value) : decodeText(value).lines.value(0);
        // A URL= line is replaced whatever it held; a BASEURL= line must match oldAddress, as it
        // may name a different page.
        const bool isUrl = inShortcutSection && keyIs(text.first(eq), "URL");
        const bool isBase = keyIs(text.first(eq), "BASEURL") && valueText == oldAddress;
        if (!isUrl && !isBase)
            continue;
        // Measured from text, not line.start, so that a skipped byte order mark is counted:
        // "BASEURL=" right after the mark gives 3 + 7 + 1 = 11.
        urlSeen = urlSeen || isUrl;
        // Everything up to the '=' stays; the value is replaced.
        const qsizetype valueStart = (text.data() - shortcut.data()) + eq + 1;
        out += shortcut.sliced(copied, valueStart - copied);
        out += newAddress;
        // Skips the old value but not its line end, which goes out with the next piece. In
        // "[InternetShortcut]\r\nURL=a\r\n" bytes 0 to 23 are copied, then the new address, and
        // copying resumes at 25.
        copied = line.start + line.length;
    }
    if (!urlSeen)
        return std::nullopt;
    out += shortcut.sliced(copied);
    return out;
}

void changeEntryAddress(TSM& store, int entry, const QString& newAddress)
{
    const QString path = store.field(entry, field::FilePath);
    const std::optional<QString> address = shortcutAddress(newAddress);
    if (!address)
        throw AppError(QStringLiteral("http か https のアドレスではありません: ") + newAddress);
    QByteArray bytes;
    // One byte beyond the limit is asked for so that a larger file shows itself: 1048576 bytes
    // pass, 1048577 are refused rather than cut short and written back.
    if (!platform::readFileHead(path, kMaxShortcutBytes + 1, bytes) || bytes.size() > kMaxShortcutBytes)
        throw AppError(QStringLiteral("ショートカットを読めません: ") + path);
    const std::optional<QByteArray> changed =
        withChangedAddress(bytes, store.field(entry, field::Url), address->toLatin1());
    if (!changed)
        throw AppError(QStringLiteral("ショートカットのアドレスを書き換えられません: ") + path);
    // The file comes first: if writing throws, setField is not reached and the entry keeps its old
    // address.
    writeFileBytes(path, *changed);
    store.setField(entry, field::Url, *address);
}
