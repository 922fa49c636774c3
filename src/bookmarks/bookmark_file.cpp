#include "bookmarks/bookmark_file.h"

#include "store/html_text.h"

#include <QHash>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// How far into the file the document type must stand.
constexpr qsizetype kDoctypeWindow = 1024;
// A title longer than this is cut: a file name holds at most 255 bytes, and a
// hostile file must not make one title take all memory.
constexpr qsizetype kMaxTitleBytes = 64 * 1024;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isNameChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

bool sameName(QByteArrayView a, const char* b)
{
    return a.size() == qsizetype(std::strlen(b)) && qstrnicmp(a.data(), b, a.size()) == 0;
}

// One tag as the scanner sees it: name and the attributes the reader uses.
struct Tag {
    QByteArrayView name;
    bool closing = false;
    QByteArrayView href, feedUrl, addDate, lastModified;
};

class Scanner {
public:
    explicit Scanner(QByteArrayView bytes) : s_(bytes) {}

    bool atEnd() const { return pos_ >= s_.size(); }

    // Text up to the next '<' (or the end).
    QByteArrayView text()
    {
        const qsizetype start = pos_;
        const void* lt = std::memchr(s_.data() + pos_, '<', size_t(s_.size() - pos_));
        pos_ = lt ? static_cast<const char*>(lt) - s_.data() : s_.size();
        return s_.sliced(start, pos_ - start);
    }

    // At a '<': reads one tag. False for markup that is no element (a
    // comment, a declaration), for a tag the end of the file cuts off (then
    // truncated is set) and for a '<' that starts none, which *literal then
    // holds as text.
    bool tag(Tag& tag, QByteArrayView& literal, bool& truncated)
    {
        const qsizetype start = pos_++;
        literal = {};
        if (startsWith("!--")) {
            skipPast("-->", truncated);
            return false;
        }
        if (pos_ < s_.size() && (s_[pos_] == '!' || s_[pos_] == '?')) {
            skipPast(">", truncated);
            return false;
        }
        tag = Tag{};
        if (pos_ < s_.size() && s_[pos_] == '/') {
            tag.closing = true;
            ++pos_;
        }
        const qsizetype nameStart = pos_;
        while (pos_ < s_.size() && isNameChar(s_[pos_]))
            ++pos_;
        if (pos_ == nameStart) {
            literal = s_.sliced(start, pos_ - start);
            return false;
        }
        tag.name = s_.sliced(nameStart, pos_ - nameStart);
        while (true) {
            while (pos_ < s_.size() && (isSpace(s_[pos_]) || s_[pos_] == '/'))
                ++pos_;
            if (pos_ >= s_.size()) {
                truncated = true;  // a tag cut off by the end is not acted on
                return false;
            }
            if (s_[pos_] == '>') {
                ++pos_;
                return true;
            }
            const qsizetype attrStart = pos_;
            while (pos_ < s_.size() && !isSpace(s_[pos_]) && s_[pos_] != '=' && s_[pos_] != '>')
                ++pos_;
            const QByteArrayView attr = s_.sliced(attrStart, pos_ - attrStart);
            while (pos_ < s_.size() && isSpace(s_[pos_]))
                ++pos_;
            QByteArrayView value;
            if (pos_ < s_.size() && s_[pos_] == '=') {
                ++pos_;
                while (pos_ < s_.size() && isSpace(s_[pos_]))
                    ++pos_;
                value = attributeValue(truncated);
            }
            if (sameName(attr, "HREF"))
                tag.href = value;
            else if (sameName(attr, "FEEDURL"))
                tag.feedUrl = value;
            else if (sameName(attr, "ADD_DATE"))
                tag.addDate = value;
            else if (sameName(attr, "LAST_MODIFIED"))
                tag.lastModified = value;
        }
    }

private:
    bool startsWith(const char* text) const
    {
        const qsizetype n = qsizetype(std::strlen(text));
        return s_.size() - pos_ >= n && std::memcmp(s_.data() + pos_, text, size_t(n)) == 0;
    }

    void skipPast(const char* end, bool& truncated)
    {
        const QByteArrayView rest = s_.sliced(pos_);
        const qsizetype at = rest.indexOf(QByteArrayView(end));
        if (at < 0) {
            truncated = true;
            pos_ = s_.size();
        } else {
            pos_ += at + qsizetype(std::strlen(end));
        }
    }

    QByteArrayView attributeValue(bool& truncated)
    {
        if (pos_ < s_.size() && (s_[pos_] == '"' || s_[pos_] == '\'')) {
            const char quote = s_[pos_++];
            const qsizetype start = pos_;
            const void* end = std::memchr(s_.data() + pos_, quote, size_t(s_.size() - pos_));
            if (!end) {
                truncated = true;
                pos_ = s_.size();
                return s_.sliced(start);
            }
            pos_ = static_cast<const char*>(end) - s_.data() + 1;
            return s_.sliced(start, pos_ - 1 - start);
        }
        const qsizetype start = pos_;
        while (pos_ < s_.size() && !isSpace(s_[pos_]) && s_[pos_] != '>')
            ++pos_;
        return s_.sliced(start, pos_ - start);
    }

    QByteArrayView s_;
    qsizetype pos_ = 0;
};

// Seconds since 1970 as browsers write them; some write micro- or
// milliseconds, which are brought back to seconds.
QDateTime bookmarkTime(QByteArrayView text)
{
    bool ok = false;
    qint64 value = text.trimmed().toByteArray().toLongLong(&ok);
    if (!ok || value <= 0)
        return {};
    if (value > 100'000'000'000'000)
        value /= 1'000'000;
    else if (value > 100'000'000'000)
        value /= 1'000;
    if (value > 100'000'000'000)
        return {};  // beyond the year 5000: no time a browser writes
    return QDateTime::fromSecsSinceEpoch(value, Qt::UTC);
}

bool hasDoctype(QByteArrayView bytes)
{
    const QByteArrayView head = bytes.first(std::min(bytes.size(), kDoctypeWindow));
    static const QByteArray doctype("<!DOCTYPE NETSCAPE-Bookmark-file-1");
    for (qsizetype i = 0; i + doctype.size() <= head.size(); ++i)
        if (qstrnicmp(head.data() + i, doctype.constData(), doctype.size()) == 0)
            return true;
    return false;
}

// The reader's state between tags: the folder path and what is being titled.
class Reader {
public:
    explicit Reader(BookmarkFile& file) : file_(file) {}

    void onText(QByteArrayView text)
    {
        if (capture_ != None && title_.size() < kMaxTitleBytes)
            title_.append(text.first(std::min(text.size(), kMaxTitleBytes - title_.size())));
    }

    void onTag(const Tag& tag)
    {
        const QByteArrayView name = tag.name;
        if (sameName(name, "A")) {
            finishCapture();
            hasPending_ = false;
            if (!tag.closing)
                startLink(tag);
        } else if (sameName(name, "H3")) {
            finishCapture();
            if (!tag.closing) {
                capture_ = Folder;
                title_.clear();
            }
        } else if (sameName(name, "DL")) {
            finishCapture();
            tag.closing ? closeList() : openList();
        } else if (sameName(name, "DT") || sameName(name, "HR") || sameName(name, "H1")) {
            // A folder title not followed by its list names an empty folder.
            finishCapture();
            hasPending_ = false;
        } else if (sameName(name, "DD")) {
            finishCapture();  // a description may stand between a folder's title and its list
        }
    }

    void finish()
    {
        if (capture_ != None)
            file_.truncated = true;
        finishCapture();
        if (!frames_.empty())
            file_.truncated = true;
    }

private:
    enum Capture { None, Link, Folder };
    struct Frame {
        bool named;  // opened right after a folder title
    };

    // A folder of the path as the reader holds it: its name as the file
    // writes it, and its id once a link needed it.
    struct Level {
        QByteArray name;
        int id = kNoId;
    };
    static constexpr int kNoId = BookmarkLinks::kTop - 1;

    void startLink(const Tag& tag)
    {
        capture_ = Link;
        title_.clear();
        // A feed item carries the site in HREF and its feed in FEEDURL.
        url_ = tag.href.isEmpty() ? tag.feedUrl : tag.href;
        added_ = bookmarkTime(tag.addDate);
        modified_ = bookmarkTime(tag.lastModified);
    }

    // The id of the innermost folder, made (with those around it) only now:
    // a folder without links costs nothing.
    int currentFolder()
    {
        int parent = BookmarkLinks::kTop;
        for (Level& level : levels_) {
            if (level.id == kNoId)
                level.id = file_.links.addFolder(parent, level.name, BookmarkLinks::Text::Markup);
            parent = level.id;
        }
        return parent;
    }

    void finishCapture()
    {
        if (capture_ == Link) {
            if (overDepth_ > 0)
                ++file_.tooDeep;
            else
                file_.links.addLink(currentFolder(), url_, title_, BookmarkLinks::Text::Markup, added_, modified_);
        } else if (capture_ == Folder) {
            pendingFolder_ = title_;
            hasPending_ = true;
        }
        capture_ = None;
        title_.clear();
    }

    void openList()
    {
        frames_.push_back({hasPending_});
        if (hasPending_) {
            if (overDepth_ == 0 && levels_.size() < size_t(kMaxBookmarkDepth))
                levels_.push_back({pendingFolder_});
            else
                ++overDepth_;
        }
        hasPending_ = false;
    }

    void closeList()
    {
        hasPending_ = false;
        if (frames_.empty())
            return;
        if (frames_.back().named) {
            if (overDepth_ > 0)
                --overDepth_;
            else
                levels_.pop_back();
        }
        frames_.pop_back();
    }

    BookmarkFile& file_;
    std::vector<Frame> frames_;
    std::vector<Level> levels_;
    int overDepth_ = 0;  // named frames beyond kMaxBookmarkDepth
    Capture capture_ = None;
    QByteArray title_;
    // The link being titled: its address as the file writes it (a view into
    // the file's bytes) and its times.
    QByteArrayView url_;
    QDateTime added_, modified_;
    QByteArray pendingFolder_;
    bool hasPending_ = false;
};

// The few named references browsers write, and the common spaces.
const QHash<QByteArray, char16_t>& namedReferences()
{
    static const QHash<QByteArray, char16_t> names = {
        {"amp", u'&'}, {"lt", u'<'}, {"gt", u'>'}, {"quot", u'"'}, {"apos", u'\''}, {"nbsp", u' '},
    };
    return names;
}

void appendCodePoint(QString& out, qint64 code)
{
    if (code <= 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        code = 0xFFFD;
    const char32_t c = char32_t(code);
    out.append(QString::fromUcs4(&c, 1));
}

}  // namespace

QString decodeHtmlText(QByteArrayView utf8)
{
    const QString raw = QString::fromUtf8(utf8);
    QString out;
    out.reserve(raw.size());
    bool pendingSpace = false;
    auto put = [&](const QString& piece) {
        if (pendingSpace && !out.isEmpty())
            out.append(QLatin1Char(' '));
        pendingSpace = false;
        out.append(piece);
    };
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        // HTML's white space only: an ideographic space in a Japanese title stays.
        if (c.unicode() <= 0x20 || c.unicode() == 0x7F) {
            pendingSpace = true;
            continue;
        }
        if (c.unicode() == 0xFEFF)
            continue;  // a stray byte-order mark, invisible and read differently at a text's start
        if (c == QLatin1Char('&')) {
            const qsizetype semi = raw.indexOf(QLatin1Char(';'), i + 1);
            if (semi > i + 1 && semi - i <= 12) {
                const QStringView ref = QStringView(raw).sliced(i + 1, semi - i - 1);
                QString decoded;
                if (ref.startsWith(QLatin1Char('#'))) {
                    bool ok = false;
                    const bool hex = ref.size() > 1 && (ref[1] == QLatin1Char('x') || ref[1] == QLatin1Char('X'));
                    const qint64 code = ref.sliced(hex ? 2 : 1).toLongLong(&ok, hex ? 16 : 10);
                    if (ok)
                        appendCodePoint(decoded, code);
                } else {
                    const auto it = namedReferences().constFind(ref.toLatin1());
                    if (it != namedReferences().constEnd())
                        decoded = QChar(*it);
                }
                if (!decoded.isEmpty()) {
                    if (decoded == QLatin1String(" ")) {
                        pendingSpace = true;
                    } else if (decoded.size() == 1 && (decoded[0].unicode() < 0x20 || decoded[0].unicode() == 0x7F)) {
                        pendingSpace = true;  // a line break written as a reference is still one
                    } else {
                        put(decoded);
                    }
                    i = semi;
                    continue;
                }
            }
        }
        put(QString(c));
    }
    return out;
}

std::optional<BookmarkFile> readBookmarkFile(QByteArrayView bytes, QString* error)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    if (bytes.contains('\0') || !hasDoctype(bytes)) {
        if (error)
            *error = QStringLiteral(
                "ネットスケープ形式のブックマークファイル (<!DOCTYPE NETSCAPE-Bookmark-file-1>) ではありません");
        return std::nullopt;
    }
    BookmarkFile file;
    // The records take less than the file for all but the most degenerate
    // links; room made at once is never copied as it grows, and what stays
    // unused is never touched.
    file.links.reserveBytes(bytes.size());
    Reader reader(file);
    Scanner scanner(bytes);
    while (!scanner.atEnd()) {
        reader.onText(scanner.text());
        if (scanner.atEnd())
            break;
        Tag tag;
        QByteArrayView literal;
        if (scanner.tag(tag, literal, file.truncated))
            reader.onTag(tag);
        else if (!literal.isEmpty())
            reader.onText(literal);
    }
    reader.finish();
    file.links.squeeze();
    return file;
}

namespace {

// A folder of the file being written: its links and subfolders in order.
struct FolderNode {
    QString name;
    std::vector<std::pair<bool, int>> items;  // (is folder, index into links or nodes)
    QHash<QString, int> children;             // subfolder name -> node
};

void writeFolder(const std::vector<FolderNode>& nodes, int node, const std::vector<BookmarkLink>& links,
                 QByteArray& out, int depth)
{
    const QByteArray indent(4 * depth, ' ');
    for (const auto& [isFolder, index] : nodes[node].items) {
        if (isFolder) {
            out += indent + "<DT><H3>" + htmlEscaped(nodes[index].name).toUtf8() + "</H3>\n";
            out += indent + "<DL><p>\n";
            writeFolder(nodes, index, links, out, depth + 1);
            out += indent + "</DL><p>\n";
            continue;
        }
        const BookmarkLink& link = links[index];
        out += indent + "<DT><A HREF=\"" + htmlEscaped(link.url).toUtf8() + '"';
        if (link.added.isValid())
            out += " ADD_DATE=\"" + QByteArray::number(link.added.toSecsSinceEpoch()) + '"';
        if (link.modified.isValid())
            out += " LAST_MODIFIED=\"" + QByteArray::number(link.modified.toSecsSinceEpoch()) + '"';
        out += '>' + htmlEscaped(link.title).toUtf8() + "</A>\n";
    }
}

}  // namespace

QByteArray writeBookmarkFile(const std::vector<BookmarkLink>& links, int* cutDeep)
{
    std::vector<FolderNode> nodes(1);
    int cut = 0;
    for (int i = 0; i < int(links.size()); ++i) {
        int node = 0;
        const QStringList& folders = links[i].folders;
        // Deeper folders than the readers follow are not written: the link
        // goes into its folder at the limit, and the caller hears how many.
        const qsizetype depth = std::min<qsizetype>(folders.size(), kMaxBookmarkDepth);
        cut += folders.size() > depth;
        for (qsizetype d = 0; d < depth; ++d) {
            const QString& name = folders[d];
            auto it = nodes[node].children.constFind(name);
            int child;
            if (it == nodes[node].children.constEnd()) {
                child = int(nodes.size());
                nodes[node].children.insert(name, child);
                nodes[node].items.emplace_back(true, child);
                nodes.push_back(FolderNode{name, {}, {}});
            } else {
                child = *it;
            }
            node = child;
        }
        nodes[node].items.emplace_back(false, i);
    }
    if (cutDeep)
        *cutDeep = cut;
    // Nested folders are written by recursion, at most kMaxBookmarkDepth
    // deep, so every line's indent is bounded too.
    QByteArray out =
        "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
        "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
        "<TITLE>Bookmarks</TITLE>\n"
        "<H1>Bookmarks</H1>\n"
        "<DL><p>\n";
    writeFolder(nodes, 0, links, out, 1);
    out += "</DL><p>\n";
    return out;
}
