#include "web/shortcut_file.h"

#include "platform/platform.h"
#include "store/file_access.h"
#include "store/text_file.h"
#include "web/utf7.h"

#include <QUrl>

#include <algorithm>
#include <vector>

namespace {

// The file as code units: bytes for code page 932 and UTF-8, UTF-16 units
// after a UTF-16 mark. The ASCII of section names, keys, '=' and line ends
// is the same unit in each, and no multi-byte character of code page 932
// or UTF-8 holds one of them, so lines and keys are found on the units.
struct Units {
    TextEncoding encoding = TextEncoding::Ansi;
    std::vector<char16_t> units;  // the mark included
    qsizetype bodyStart = 0;      // after the mark
    qsizetype bodyEnd = 0;        // at the first NUL, or the end
    QByteArray oddByte;           // a UTF-16 file's last byte that makes no unit
    QByteArrayView bytes;         // the bytes the units came from, which outlive them
};

Units unitsOf(QByteArrayView bytes)
{
    Units u;
    u.bytes = bytes;
    if (bytes.startsWith("\xFF\xFE"))
        u.encoding = TextEncoding::Utf16LE;
    else if (bytes.startsWith("\xFE\xFF"))
        u.encoding = TextEncoding::Utf16BE;
    else if (bytes.startsWith("\xEF\xBB\xBF"))
        u.encoding = TextEncoding::Utf8Bom;
    const bool wide = u.encoding == TextEncoding::Utf16LE || u.encoding == TextEncoding::Utf16BE;
    if (wide) {
        const bool little = u.encoding == TextEncoding::Utf16LE;
        u.units.reserve(bytes.size() / 2);
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
            const auto a = static_cast<unsigned char>(bytes[i]);
            const auto b = static_cast<unsigned char>(bytes[i + 1]);
            u.units.push_back(char16_t(little ? (b << 8 | a) : (a << 8 | b)));
        }
        if (bytes.size() % 2)
            u.oddByte = bytes.last(1).toByteArray();
        u.bodyStart = 1;
    } else {
        u.units.reserve(bytes.size());
        for (const char c : bytes)
            u.units.push_back(static_cast<unsigned char>(c));
        u.bodyStart = u.encoding == TextEncoding::Utf8Bom ? 3 : 0;
    }
    const auto nul = std::find(u.units.begin() + u.bodyStart, u.units.end(), u'\0');
    u.bodyEnd = nul - u.units.begin();
    return u;
}

QByteArray bytesOf(const Units& u)
{
    QByteArray out;
    const bool wide = u.encoding == TextEncoding::Utf16LE || u.encoding == TextEncoding::Utf16BE;
    out.reserve(qsizetype(u.units.size()) * (wide ? 2 : 1) + u.oddByte.size());
    for (const char16_t c : u.units) {
        if (!wide)
            out += char(c);
        else if (u.encoding == TextEncoding::Utf16LE)
            out += char(c & 0xFF), out += char(c >> 8);
        else
            out += char(c >> 8), out += char(c & 0xFF);
    }
    return out + u.oddByte;
}

// The text of units [start, end) in the file's encoding; a UTF-16 surrogate
// without its partner becomes U+FFFD, as the other decoders do.
QString textOf(const Units& u, qsizetype start, qsizetype end)
{
    if (u.encoding == TextEncoding::Utf16LE || u.encoding == TextEncoding::Utf16BE) {
        QString text(reinterpret_cast<const QChar*>(u.units.data() + start), end - start);
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
            else if (text[i].isSurrogate())
                text[i] = QChar::ReplacementCharacter;
        }
        return text;
    }
    const QByteArrayView bytes = u.bytes.sliced(start, end - start);
    return u.encoding == TextEncoding::Utf8Bom ? QString::fromUtf8(bytes) : platform::fromAnsi(bytes);
}

// A value: units [start, end) after the '=' up to the line end.
struct Value {
    qsizetype start = -1;
    qsizetype end = -1;
    bool found() const { return start >= 0; }
};

// The lines that carry the shortcut's address.
struct AddressLines {
    Value url;                                        // first URL of the first [InternetShortcut]
    Value wideUrl;                                    // first URL of the first [InternetShortcut.W]
    std::vector<std::pair<Value, QString>> baseUrls;  // every BASEURL, with its text
};

// Where a section rule stands while the lines go by.
enum class Section { Before, In, After };

void enter(Section& state, bool named)
{
    if (state == Section::In)
        state = Section::After;
    else if (state == Section::Before && named)
        state = Section::In;
}

AddressLines addressLinesOf(const Units& u)
{
    AddressLines found;
    Section ansi = Section::Before;
    Section wide = Section::Before;
    qsizetype start = u.bodyStart;
    const auto line = [&](qsizetype end) {
        const QString text = textOf(u, start, end).trimmed();
        if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'))) {
            const QString name = text.mid(1, text.size() - 2).trimmed();
            enter(ansi, name.compare(QLatin1String("InternetShortcut"), Qt::CaseInsensitive) == 0);
            enter(wide, name.compare(QLatin1String("InternetShortcut.W"), Qt::CaseInsensitive) == 0);
            return;
        }
        const auto eq = std::find(u.units.begin() + start, u.units.begin() + end, u'=');
        if (eq == u.units.begin() + end)
            return;
        const qsizetype at = eq - u.units.begin();
        const QString key = textOf(u, start, at).trimmed();
        const Value value{at + 1, end};
        if (key.compare(QLatin1String("URL"), Qt::CaseInsensitive) == 0) {
            if (ansi == Section::In && !found.url.found())
                found.url = value;
            if (wide == Section::In && !found.wideUrl.found())
                found.wideUrl = value;
        } else if (key.compare(QLatin1String("BASEURL"), Qt::CaseInsensitive) == 0) {
            found.baseUrls.emplace_back(value, textOf(u, value.start, value.end).trimmed());
        }
    };
    for (qsizetype i = u.bodyStart; i < u.bodyEnd; ++i) {
        const char16_t c = u.units[size_t(i)];
        if (c != u'\r' && c != u'\n')
            continue;
        line(i);
        if (c == u'\r' && i + 1 < u.bodyEnd && u.units[size_t(i + 1)] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < u.bodyEnd)
        line(u.bodyEnd);
    return found;
}

// The address of a UTF-7 value; empty when it is damaged or no one line.
QString wideAddressOf(const Units& u, const Value& value)
{
    QByteArray bytes;
    for (qsizetype i = value.start; i < value.end; ++i) {
        const char16_t c = u.units[size_t(i)];
        if (c >= 0x80)
            return {};
        bytes += char(c);
    }
    const std::optional<QString> text = fromUtf7(bytes.trimmed());
    if (!text || !isOneLine(*text))
        return {};
    return text->trimmed();
}

}  // namespace

QString shortcutUrlOf(QByteArrayView bytes)
{
    const Units u = unitsOf(bytes.first(std::min<qsizetype>(bytes.size(), kShortcutHeadBytes)));
    const AddressLines lines = addressLinesOf(u);
    if (lines.wideUrl.found()) {
        const QString wide = wideAddressOf(u, lines.wideUrl);
        if (!wide.isEmpty())
            return wide;
    }
    if (!lines.url.found())
        return {};
    return textOf(u, lines.url.start, lines.url.end).trimmed();
}

QString readShortcutUrl(const QString& path)
{
    // Never opened with a call that can wait: the file may have become a
    // FIFO or a device since the scan listed it.
    QByteArray head;
    if (!readFileHead(path, kShortcutHeadBytes, head))
        return {};
    return shortcutUrlOf(head);
}

QByteArray asciiAddress(const QString& url)
{
    const QUrl parsed(url, QUrl::TolerantMode);
    QByteArray encoded = parsed.isValid() ? parsed.toEncoded() : QByteArray();
    const bool ascii = std::all_of(encoded.cbegin(), encoded.cend(), [](char c) { return c > 0x20 && c < 0x7F; });
    if (!encoded.isEmpty() && ascii)
        return encoded;
    // What QUrl cannot take: every byte beyond printable ASCII, percent-encoded.
    QByteArray punctuation;
    for (char c = 0x21; c < 0x7F; ++c)
        punctuation += c;
    return url.toUtf8().toPercentEncoding(punctuation);
}

QByteArray shortcutBytes(const QString& url)
{
    const QByteArray ascii = asciiAddress(url);
    QByteArray bytes = "[InternetShortcut]\r\nURL=" + ascii + "\r\n";
    if (QString::fromLatin1(ascii) != url)
        bytes += "[InternetShortcut.W]\r\nURL=" + toUtf7(url) + "\r\n";
    return bytes;
}

std::optional<QByteArray> withShortcutAddress(QByteArrayView shortcut, const QString& oldAddress,
                                              const QByteArray& newAddress)
{
    if (shortcut.size() > kShortcutHeadBytes)
        return std::nullopt;
    Units u = unitsOf(shortcut);
    const AddressLines lines = addressLinesOf(u);
    if (!lines.url.found() && !lines.wideUrl.found())
        return std::nullopt;
    std::vector<std::pair<Value, QByteArray>> changes;
    if (lines.url.found())
        changes.emplace_back(lines.url, newAddress);
    if (lines.wideUrl.found())
        changes.emplace_back(lines.wideUrl, toUtf7(QString::fromLatin1(newAddress)));
    for (const auto& [value, text] : lines.baseUrls)
        if (text == oldAddress)
            changes.emplace_back(value, newAddress);
    std::sort(changes.begin(), changes.end(),
              [](const auto& a, const auto& b) { return a.first.start < b.first.start; });
    // The new values are ASCII, one unit a character in every encoding.
    std::vector<char16_t> out;
    out.reserve(u.units.size() + size_t(newAddress.size()) * changes.size() * 2);
    qsizetype copied = 0;
    for (const auto& [value, text] : changes) {
        out.insert(out.end(), u.units.begin() + copied, u.units.begin() + value.start);
        for (const char c : text)
            out.push_back(static_cast<unsigned char>(c));
        copied = value.end;
    }
    out.insert(out.end(), u.units.begin() + copied, u.units.end());
    u.units = std::move(out);
    QByteArray bytes = bytesOf(u);
    if (bytes.size() > kShortcutHeadBytes)
        return std::nullopt;
    return bytes;
}

bool isHiddenName(const QString& name)
{
    return name.startsWith(QLatin1Char('.')) || name.compare(QLatin1String("desktop.ini"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("Thumbs.db"), Qt::CaseInsensitive) == 0;
}
