#include "store/text_file.h"

#include "store/file_access.h"

#include "platform/app_error.h"
#include "platform/both_halves.h"
#include "platform/file_replace.h"
#include "platform/platform.h"
#include "store/shared_entry.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The files in memory in place of the disk, when there are any.
MemoryFiles* memoryFiles = nullptr;

QString missingFileMessage(const QString& path)
{
    return QStringLiteral("ファイル \"%1\" を開けません。%2").arg(path, QStringLiteral("No such file or directory"));
}

constexpr char kBomUtf16LE[] = "\xFF\xFE";
constexpr char kBomUtf16BE[] = "\xFE\xFF";
constexpr char kBomUtf8[] = "\xEF\xBB\xBF";

// The mark is stripped before decoding, so a second mark is kept as U+FEFF.
// Stateless: a sequence cut off by the end of the file is U+FFFD, not lost.
// A lone surrogate of UTF-16 is U+FFFD, as UTF-8 decodes a broken
// sequence: no text read holds one, so every text read can be written.
QString decodeUnicode(QByteArrayView bytes, QStringConverter::Encoding encoding)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (encoding == QStringConverter::Utf8 || QStringView(text).isValidUtf16())
        return text;
    char16_t* p = reinterpret_cast<char16_t*>(text.data());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (QChar::isHighSurrogate(p[i]) && i + 1 < n && QChar::isLowSurrogate(p[i + 1]))
            ++i;
        else if (QChar::isSurrogate(p[i]))
            p[i] = QChar::ReplacementCharacter;
    }
    return text;
}

// UTF-8 as Qt decodes it, but a byte that starts no valid sequence (a
// stray continuation, a lead without its continuations, an overlong form,
// a surrogate, beyond U+10FFFF) kept as platform::kKeptByteBase + byte.
QString decodeUtf8KeepingBytes(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    QString text(n, Qt::Uninitialized);
    char16_t* const start = reinterpret_cast<char16_t*>(text.data());
    char16_t* dst = start;
    const auto continuation = [&](qsizetype i) { return i < n && (p[i] & 0xC0) == 0x80; };
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            *dst++ = b;
            ++i;
            continue;
        }
        int length = 0;
        char32_t c = 0;
        char32_t least = 0;
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2, c = b & 0x1F, least = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3, c = b & 0x0F, least = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4, c = b & 0x07, least = 0x10000;
        }
        bool valid = length > 0;
        for (int k = 1; valid && k < length; ++k) {
            valid = continuation(i + k);
            if (valid)
                c = c << 6 | (p[i + k] & 0x3F);
        }
        valid = valid && c >= least && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
        if (!valid) {
            *dst++ = char16_t(platform::kKeptByteBase + b);
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            *dst++ = QChar::highSurrogate(c);
            *dst++ = QChar::lowSurrogate(c);
        } else {
            *dst++ = char16_t(c);
        }
        i += length;
    }
    text.truncate(dst - start);
    return text;
}

bool isLineEnd(char16_t c)
{
    return c == u'\n' || c == u'\r';
}

// Calls addLine(start, length) for each line of text; CR, LF and CR LF end a
// line, and a line end at the very end adds no empty line.
template <typename Char, typename AddLine>
void forEachLine(const Char* text, qsizetype n, AddLine addLine)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const Char c = text[i];
        if (!isLineEnd(c))
            continue;
        addLine(start, i - start);
        if (c == '\r' && i + 1 < n && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        addLine(start, n - start);
}

template <typename Char>
qsizetype countLineEnds(const Char* text, qsizetype n)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < n; ++i)
        count += isLineEnd(text[i]);
    return count;
}

// The same for bytes, sixteen at a time where the processor allows.
qsizetype countLineEndsQuickly(const char* p, qsizetype n)
{
    qsizetype count = 0;
    qsizetype i = 0;
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
        for (; mask != 0; mask &= mask - 1)
            ++count;
    }
#endif
    return count + countLineEnds(p + i, n - i);
}

// Position of the first CR or LF from i on, or n.
qsizetype nextLineEnd(const char* p, qsizetype i, qsizetype n)
{
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
        if (mask != 0)
            return i + __builtin_ctz(unsigned(mask));
    }
#endif
    while (i < n && !isLineEnd(p[i]))
        ++i;
    return i;
}

QStringList splitLines(QStringView text)
{
    const char16_t* p = text.utf16();
    QStringList lines;
    lines.reserve(countLineEnds(p, text.size()) + 1);
    forEachLine(p, text.size(), [&](qsizetype start, qsizetype length) {
        lines.emplace_back(reinterpret_cast<const QChar*>(p + start), length);
    });
    return lines;
}

// Short lines that repeat (colour names, folder names, marks) share one
// string instead of each taking a block of memory: a small cache of the
// last short line seen per hash slot.
class ShortLineCache {
public:
    // decodeAnew(bytes) decodes what the cache does not hold.
    template <typename DecodeAnew>
    QString decode(QByteArrayView bytes, DecodeAnew decodeAnew)
    {
        if (bytes.isEmpty())
            return QString();
        if (bytes.size() > kMaxBytes)
            return decodeAnew(bytes);
        Slot& slot = slots_[qHash(bytes) % kSlots];
        if (slot.bytes != bytes) {
            slot.bytes = bytes;
            slot.text = decodeAnew(bytes);
        }
        return slot.text;
    }

private:
    static constexpr qsizetype kMaxBytes = 32;
    static constexpr size_t kSlots = 256;
    struct Slot {
        QByteArrayView bytes;
        QString text;
    };
    std::array<Slot, kSlots> slots_;
};

// Code page 932 never uses the bytes 00, 0A or 0D inside a double-byte
// character, so the bytes are cut and split first and each line decoded
// straight into its own string, with no copy of the whole text.
QStringList splitAnsiRun(QByteArrayView bytes)
{
    const char* p = bytes.data();
    QStringList lines;
    lines.reserve(countLineEnds(p, bytes.size()) + 1);
    ShortLineCache cache;
    forEachLine(p, bytes.size(), [&](qsizetype start, qsizetype length) {
        lines.append(cache.decode(QByteArrayView(p + start, length), platform::fromAnsi));
    });
    return lines;
}

// Where a text may be cut in two with whole lines on either side: just
// after the first line end (CR LF as one) from the middle on; 0 for none.
qsizetype lineBoundaryNearMiddle(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    for (qsizetype i = n / 2; i < n; ++i) {
        if (!isLineEnd(bytes[i]))
            continue;
        if (bytes[i] == '\r' && i + 1 < n && bytes[i + 1] == '\n')
            ++i;
        return i + 1 < n ? i + 1 : 0;
    }
    return 0;
}

QStringList splitAnsiLines(QByteArrayView bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    // A large file (the data file of a long-time user is a million lines)
    // is decoded in two halves at once; the lines are the same.
    constexpr qsizetype kTwoThreadsFrom = 1 << 20;
    const qsizetype cut = bytes.size() >= kTwoThreadsFrom ? lineBoundaryNearMiddle(bytes) : 0;
    if (cut == 0)
        return splitAnsiRun(bytes);
    QStringList lines;
    QStringList second;
    platform::runBothHalves([&] { lines = splitAnsiRun(bytes.first(cut)); },
                            [&] { second = splitAnsiRun(bytes.sliced(cut)); });
    lines.append(std::move(second));
    return lines;
}

QString joinLines(const QStringList& lines)
{
    qsizetype total = 0;
    for (const QString& line : lines)
        total += line.size() + 2;
    QString text;
    text.reserve(total);
    for (const QString& line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return text;
}

// UTF-8 bytes of text, a kept byte (platform::kKeptByteBase) as that byte.
void appendUtf8KeepingBytes(QStringView text, QByteArray& out)
{
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && !platform::isKeptByteAt(text, i))
            continue;
        out += utf8.encode(text.sliced(start, i - start));
        if (i < n)
            out += char(text[i].unicode() - platform::kKeptByteBase);
        start = i + 1;
    }
}

// UTF-8 with its mark, a block of lines at a time, as encodeAnsi below.
QByteArray encodeUtf8(qsizetype count, const LineAt& lineAt, platform::KeptBytes kept)
{
    constexpr qsizetype kBlockChars = 64 * 1024;
    // Three bytes per unit at most, line ends and the mark included.
    qsizetype most = 16;
    for (qsizetype i = 0; i < count; ++i)
        most += 3 * (lineAt(i).size() + 2);
    QByteArray bytes;
    bytes.reserve(most);
    platform::preferLargePages(bytes.data(), size_t(most));
    bytes += kBomUtf8;
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    QString block;
    block.reserve(kBlockChars);
    const auto flush = [&] {
        if (kept == platform::KeptBytes::AsBytes) {
            appendUtf8KeepingBytes(block, bytes);
        } else {
            const qsizetype old = bytes.size();
            bytes.resize(old + utf8.requiredSpace(block.size()));
            char* end = utf8.appendToBuffer(bytes.data() + old, block);
            bytes.truncate(end - bytes.constData());
        }
        block.resize(0);
    };
    for (qsizetype i = 0; i < count; ++i) {
        block += lineAt(i);
        block += QLatin1String("\r\n");
        if (block.size() >= kBlockChars)
            flush();
    }
    flush();
    return bytes;
}

// Converts a block of lines at a time, so that a million lines never need
// one string of the whole text beside the bytes. Code page 932 while every
// line fits; from the first that does not, the whole text is UTF-8 with its
// mark instead, so that no text is lost.
QByteArray encodeAnsi(qsizetype count, const LineAt& lineAt, platform::KeptBytes kept = platform::KeptBytes::Replaced)
{
    constexpr qsizetype kBlockChars = 64 * 1024;
    // Room for the most the text can take, so the bytes never move as they
    // grow; pages never written are never touched. Large pages where the
    // system gives them: touching fresh memory page by page cost as much as
    // the encoding.
    qsizetype most = 0;
    for (qsizetype i = 0; i < count; ++i)
        most += 2 * (lineAt(i).size() + 2);  // room for two bytes per unit, the line end too
    QByteArray bytes;
    bytes.reserve(most);
    platform::preferLargePages(bytes.data(), size_t(most));
    QString block;
    block.reserve(kBlockChars);
    for (qsizetype i = 0; i < count; ++i) {
        block += lineAt(i);
        block += QLatin1String("\r\n");
        if (block.size() >= kBlockChars) {
            if (!platform::appendAnsiExactly(block, bytes, kept))
                return encodeUtf8(count, lineAt, kept);
            block.resize(0);
        }
    }
    if (!platform::appendAnsiExactly(block, bytes, kept))
        return encodeUtf8(count, lineAt, kept);
    return bytes;
}

QByteArray encodeAnsi(const QStringList& lines, platform::KeptBytes kept)
{
    return encodeAnsi(
        lines.size(), [&lines](qsizetype i) -> const QString& { return lines[i]; }, kept);
}

QByteArray encodeUnicode(const QString& text, QStringConverter::Encoding encoding, QByteArrayView bom)
{
    QStringEncoder encoder(encoding);
    QByteArray bytes = bom.toByteArray();
    bytes += encoder.encode(text);
    return bytes;
}

}  // namespace

struct LineDecoder::Cache : ShortLineCache {
    // A mark inside the text is a character (U+FEFF), as decodeText keeps
    // it; stateless, so that one decoder serves every line.
    QStringDecoder utf8{QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};
};

LineDecoder::LineDecoder(TextEncoding encoding)
    : cache_(std::make_unique<Cache>()), utf8_(encoding == TextEncoding::Utf8Bom)
{
}

LineDecoder::~LineDecoder() = default;

QString LineDecoder::decode(QByteArrayView line, EntryChunks& chunks)
{
    if (utf8_) {
        // UTF-8 never takes more units than bytes.
        QStringDecoder& utf8 = cache_->utf8;
        return cache_->decode(line, [&chunks, &utf8](QByteArrayView bytes) {
            return chunks.text(bytes.size(), [bytes, &utf8](char16_t* out) {
                QChar* end = utf8.appendToBuffer(reinterpret_cast<QChar*>(out), bytes);
                return qsizetype(end - reinterpret_cast<QChar*>(out));
            });
        });
    }
    return cache_->decode(line, [&chunks](QByteArrayView bytes) {
        return chunks.text(bytes.size(), [bytes](char16_t* out) { return platform::fromAnsiInto(bytes, out); });
    });
}

bool startsWithByteOrderMark(QByteArrayView bytes)
{
    return bytes.startsWith(kBomUtf16LE) || bytes.startsWith(kBomUtf16BE) || bytes.startsWith(kBomUtf8);
}

bool ansiLineSpans(QByteArrayView bytes, std::vector<LineSpan>& lines)
{
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    if (bytes.size() >= qsizetype(1) << 32)
        return false;
    const char* p = bytes.data();
    const qsizetype n = bytes.size();
    lines.clear();
    lines.reserve(size_t(countLineEndsQuickly(p, n) + 1));
    platform::preferLargePages(lines.data(), lines.capacity() * sizeof(LineSpan));
    qsizetype start = 0;
    for (qsizetype i = nextLineEnd(p, 0, n); i < n; i = nextLineEnd(p, i, n)) {
        lines.push_back({quint32(start), quint32(i - start)});
        if (p[i] == '\r' && i + 1 < n && p[i + 1] == '\n')
            ++i;
        start = ++i;
    }
    if (start < n)
        lines.push_back({quint32(start), quint32(n - start)});
    return true;
}

TextContent decodeText(QByteArrayView bytes, platform::KeptBytes kept)
{
    TextContent content;
    QString text;
    if (bytes.startsWith(kBomUtf16LE)) {
        content.encoding = TextEncoding::Utf16LE;
        text = decodeUnicode(bytes.sliced(2), QStringConverter::Utf16LE);
    } else if (bytes.startsWith(kBomUtf16BE)) {
        content.encoding = TextEncoding::Utf16BE;
        text = decodeUnicode(bytes.sliced(2), QStringConverter::Utf16BE);
    } else if (bytes.startsWith(kBomUtf8)) {
        content.encoding = TextEncoding::Utf8Bom;
        text = kept == platform::KeptBytes::AsBytes ? decodeUtf8KeepingBytes(bytes.sliced(3))
                                                    : decodeUnicode(bytes.sliced(3), QStringConverter::Utf8);
    } else if (kept == platform::KeptBytes::AsBytes) {
        // Code page 932 never uses 00, 0A or 0D inside a character.
        text = platform::fromAnsiKeepingBytes(bytes);
    } else {
        content.lines = splitAnsiLines(bytes);
        return content;
    }
    const qsizetype nul = text.indexOf(QChar(0));
    content.lines = splitLines(nul < 0 ? QStringView(text) : QStringView(text).first(nul));
    return content;
}

QByteArray encodeText(const QStringList& lines, TextEncoding encoding, platform::KeptBytes kept)
{
    switch (encoding) {
        case TextEncoding::Utf8Bom:
            return encodeUtf8(
                lines.size(), [&lines](qsizetype i) -> const QString& { return lines[i]; }, kept);
        case TextEncoding::Utf16LE:
            return encodeUnicode(joinLines(lines), QStringConverter::Utf16LE, kBomUtf16LE);
        case TextEncoding::Utf16BE:
            return encodeUnicode(joinLines(lines), QStringConverter::Utf16BE, kBomUtf16BE);
        case TextEncoding::Ansi:
            break;
    }
    return encodeAnsi(lines, kept);
}

TextEncoding encodingOf(QByteArrayView bytes)
{
    if (bytes.startsWith(kBomUtf16LE))
        return TextEncoding::Utf16LE;
    if (bytes.startsWith(kBomUtf16BE))
        return TextEncoding::Utf16BE;
    if (bytes.startsWith(kBomUtf8))
        return TextEncoding::Utf8Bom;
    return TextEncoding::Ansi;
}

bool fitsAnsi(const QStringList& lines)
{
    for (const QString& line : lines)
        if (!platform::fitsAnsi(line))
            return false;
    return true;
}

MemoryFiles::MemoryFiles()
{
    memoryFiles = this;
}

MemoryFiles::~MemoryFiles()
{
    memoryFiles = nullptr;
}

const QByteArray* MemoryFiles::find(const QString& path) const
{
    const auto it = files_.constFind(path);
    return it == files_.constEnd() ? nullptr : &*it;
}

bool fileIsThere(const QString& path)
{
    if (memoryFiles)
        return memoryFiles->find(path) != nullptr;
    return platform::fileExists(path);
}

bool readFileHead(const QString& path, qint64 maxBytes, QByteArray& bytes)
{
    if (!memoryFiles)
        return platform::readFileHead(path, maxBytes, bytes);
    const QByteArray* file = memoryFiles->find(path);
    if (!file)
        return false;
    bytes = file->first(qMin(maxBytes, file->size()));
    return true;
}

platform::WholeFile readWholeFile(const QString& path, qint64 maxBytes, QByteArray& bytes)
{
    if (!memoryFiles)
        return platform::readWholeFile(path, maxBytes, bytes);
    bytes.clear();
    platform::WholeFile found;
    const QByteArray* file = memoryFiles->find(path);
    if (!file)
        return found;
    found.what = platform::FileKind::Regular;
    found.size = file->size();
    found.kind = found.size > maxBytes ? platform::WholeFile::TooLarge : platform::WholeFile::Read;
    if (found.kind == platform::WholeFile::Read)
        bytes = *file;
    return found;
}

void withFileBytes(const QString& path, const std::function<void(QByteArrayView)>& use)
{
    if (memoryFiles) {
        const QByteArray* bytes = memoryFiles->find(path);
        if (!bytes)
            throw AppError(missingFileMessage(path));
        use(*bytes);
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("ファイル \"%1\" を開けません。%2").arg(path, file.errorString()));
    // Mapping saves copying a large file; files without a size (pipes,
    // /proc) and failed mappings are read the ordinary way.
    const qint64 size = file.size();
    if (size > 0) {
        if (const uchar* mapped = file.map(0, size)) {
            use(QByteArrayView(mapped, size));
            return;
        }
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw AppError(QStringLiteral("ファイル \"%1\" を読めません。%2").arg(path, file.errorString()));
    use(bytes);
}

TextContent readTextFile(const QString& path, platform::KeptBytes kept)
{
    TextContent content;
    withFileBytes(path, [&content, kept](QByteArrayView bytes) { content = decodeText(bytes, kept); });
    return content;
}

void writeTextFile(const QString& path, const QStringList& lines, TextEncoding encoding, platform::KeptBytes kept)
{
    writeFileBytes(path, encodeText(lines, encoding, kept));
}

void writeAnsiFile(const QString& path, qsizetype count, const LineAt& lineAt)
{
    writeFileBytes(path, encodeAnsi(count, lineAt));
}

QByteArray encodeAnsiLines(qsizetype count, const LineAt& lineAt)
{
    return encodeAnsi(count, lineAt);
}

QByteArray readFileBytes(const QString& path)
{
    if (memoryFiles) {
        const QByteArray* bytes = memoryFiles->find(path);
        if (!bytes)
            throw AppError(missingFileMessage(path));
        return *bytes;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("ファイル \"%1\" を開けません。%2").arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw AppError(QStringLiteral("ファイル \"%1\" を読めません。%2").arg(path, file.errorString()));
    return bytes;
}

void writeFileBytes(const QString& path, QByteArrayView bytes)
{
    replaceFileBytes(path, bytes, {});
}

void replaceFileBytes(const QString& path, QByteArrayView bytes, const std::function<void()>& beforeReplace)
{
    if (memoryFiles) {
        if (beforeReplace)
            beforeReplace();
        memoryFiles->put(path, bytes.toByteArray());
        return;
    }
    // A hidden temporary file beside it, synced and renamed over it: the
    // file is the old version or the new one at every instant.
    platform::replaceFile(path, bytes, beforeReplace);
}
