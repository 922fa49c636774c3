/*
 * Converts a ColorDialogState to and from the bytes of the colour file, and its custom colour
 * lines to and from slot values. Encoding appends through Writer and fills in the data length
 * last. Decoding pulls through Reader, whose position only moves forward, so the reading calls
 * must follow the order of the bytes. A fault in the bytes travels as BadFile up to
 * decodeColorFile, which returns it as a reason; decodeColorFileAt turns that into an AppError
 * naming the path. The slot functions work on the text lines alone.
 */
#include "colors/color_file.h"

#include "platform/app_error.h"
#include "platform/platform.h"
#include "store/text_file.h"

#include <cstdint>
#include <limits>

namespace {

// sizeof counts the closing zero, so the name takes 13 bytes and kHeaderSize comes to 1 + 2 + 13 +
// 2 + 4 = 22.
constexpr char kResourceName[] = "TCOLORDIALOG";
constexpr char kSignature[] = "TPF0";
constexpr char kClassName[] = "TColorDialog";
constexpr std::uint8_t kResourceByNumber = 0xFF;
constexpr std::uint16_t kRcData = 10;
constexpr std::uint16_t kMemoryFlags = 0x1030;
// Bytes before the resource's data: type, name, flags, length.
constexpr qsizetype kHeaderSize = 1 + 2 + sizeof(kResourceName) + 2 + 4;
// Both positions are above 127, so integer() stores them in the 16-bit form.
constexpr std::int32_t kDesignLeft = 376;
constexpr std::int32_t kDesignTop = 200;

// Value types of the component stream.
enum ValueType : std::uint8_t {
    vaNull = 0,
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaString = 6,
    vaIdent = 7,
};

const QString kColor = QStringLiteral("Color");
const QString kCustomColors = QStringLiteral("CustomColors.Strings");
const QString kLeft = QStringLiteral("Left");
const QString kTop = QStringLiteral("Top");

// --- writing ----------------------------------------------------------------

class Writer {
public:
    void byte(std::uint8_t b) { out_.append(char(b)); }
    void u16(std::uint16_t v)
    {
        // Low byte first: 0x1030 goes out as 30 10.
        byte(std::uint8_t(v));
        byte(std::uint8_t(v >> 8));
    }
    void u32(std::uint32_t v)
    {
        u16(std::uint16_t(v));
        u16(std::uint16_t(v >> 16));
    }
    void raw(QByteArrayView bytes) { out_.append(bytes.data(), bytes.size()); }
    // A length byte and the text in code page 932.
    void shortText(const QString& text)
    {
        const QByteArray bytes = platform::toAnsi(text);
        // The limit counts encoded bytes, not characters: 128 characters of two bytes each make
        // 256 and are refused.
        if (bytes.size() > 255)
            throw AppError(QStringLiteral("色ファイルに書けない長さの文字列です: %1").arg(text.left(40)));
        byte(std::uint8_t(bytes.size()));
        raw(bytes);
    }
    // The smallest of the three integer types that holds the value.
    void integer(std::int32_t v)
    {
        // The tests run from narrow to wide: 127 takes one byte, 128 takes two and 32768 takes
        // four.
        if (v >= std::numeric_limits<std::int8_t>::min() && v <= std::numeric_limits<std::int8_t>::max()) {
            byte(vaInt8);
            byte(std::uint8_t(v));
        } else if (v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max()) {
            byte(vaInt16);
            u16(std::uint16_t(v));
        } else {
            byte(vaInt32);
            u32(std::uint32_t(v));
        }
    }
    QByteArray& bytes() { return out_; }

private:
    QByteArray out_;
};

// --- reading ----------------------------------------------------------------

// Thrown inside the reader only; decodeColorFile turns it into its result.
struct BadFile {
    QString reason;
};

const QString kTruncated = QStringLiteral("ファイルが途中で終わっています。");

// Holds a view and no copy, so the bytes must outlive the reader and the views it hands out.
class Reader {
public:
    explicit Reader(QByteArrayView bytes) : bytes_(bytes) {}

    std::uint8_t byte()
    {
        need(1);
        return std::uint8_t(bytes_[pos_++]);
    }
    std::uint16_t u16()
    {
        // The low byte is read in a statement of its own because the operands of | have no fixed
        // order of evaluation, and both calls move the position.
        const std::uint16_t low = byte();
        return std::uint16_t(low | byte() << 8);
    }
    std::uint32_t u32()
    {
        const std::uint32_t low = u16();
        return low | std::uint32_t(u16()) << 16;
    }
    QByteArrayView raw(qsizetype n)
    {
        // The check comes before the slice, which requires a range inside the view; on failure the
        // position stays where it was.
        need(n);
        const QByteArrayView part = bytes_.sliced(pos_, n);
        pos_ += n;
        return part;
    }
    QByteArrayView shortBytes() { return raw(byte()); }
    QString shortText() { return platform::fromAnsi(shortBytes()); }
    void skip(qsizetype n) { raw(n); }
    void skipPastZero()
    {
        const qsizetype zero = bytes_.sliced(pos_).indexOf('\0');
        if (zero < 0)
            throw BadFile{kTruncated};
        pos_ += zero + 1;
    }
    std::int32_t integerOfType(std::uint8_t type, const QString& property)
    {
        switch (type) {
            case vaInt8:
                // Going through the signed type extends the sign, so the byte FF gives -1 and not
                // 255. The writer relies on this when it stores negative values short.
                return std::int8_t(byte());
            case vaInt16:
                return std::int16_t(u16());
            case vaInt32:
                return std::int32_t(u32());
            default:
                throw badType(type, property);
        }
    }
    static BadFile badType(std::uint8_t type, const QString& property)
    {
        return BadFile{QStringLiteral("プロパティ %1 の値の型 %2 は読めません。").arg(property).arg(type)};
    }

private:
    void need(qsizetype n)
    {
        if (n > bytes_.size() - pos_)
            throw BadFile{kTruncated};
    }

    QByteArrayView bytes_;
    qsizetype pos_ = 0;
};

void readHeader(Reader& in)
{
    // An empty file already fails inside byte(), so it is reported as truncated and not as lacking
    // the header.
    if (in.byte() != kResourceByNumber || in.u16() != kRcData)
        throw BadFile{QStringLiteral("リソースの見出しがありません。")};
    in.skipPastZero();  // resource name, not compared
    in.skip(2 + 4);     // memory flags and data length, not used
    if (in.raw(4) != QByteArrayView(kSignature))
        throw BadFile{QStringLiteral("コンポーネントの署名 TPF0 がありません。")};
}

QStringList readStringList(Reader& in)
{
    QStringList lines;
    for (;;) {
        const std::uint8_t type = in.byte();
        if (type == vaNull)
            return lines;
        if (type != vaString)
            throw Reader::badType(type, kCustomColors);
        lines << in.shortText();
    }
}

ColorDialogState readStream(Reader& in)
{
    // Starts from the defaults, so a file without a Color property reads as black, which is how
    // the writer stores black.
    ColorDialogState state;
    in.shortBytes();  // class name, not compared
    state.name = in.shortText();
    for (;;) {
        const QString property = QString::fromLatin1(in.shortBytes());
        // A name of length zero ends the properties; the writer produces it as a vaNull byte,
        // which is 0 as well.
        if (property.isEmpty())
            break;
        const std::uint8_t type = in.byte();
        if (property == kColor) {
            if (type == vaIdent) {
                const QString name = QString::fromLatin1(in.shortBytes());
                const auto value = colorOfName(name);
                if (!value)
                    throw BadFile{QStringLiteral("色の名前 %1 は表にありません。").arg(name)};
                state.color = *value;
            } else {
                state.color = TColor(in.integerOfType(type, property));
            }
        } else if (property == kCustomColors) {
            if (type != vaList)
                throw Reader::badType(type, property);
            state.customColors = readStringList(in);
        } else if (property == kLeft || property == kTop) {
            // The value must still be consumed, or its bytes would be taken for the next property
            // name.
            in.integerOfType(type, property);  // the design position has no effect
        } else {
            throw BadFile{QStringLiteral("プロパティ %1 は読めません。").arg(property)};
        }
    }
    if (in.byte() != vaNull)
        throw BadFile{QStringLiteral("子コンポーネントは読めません。")};
    return state;
}

QString slotName(int slot)
{
    // Slot 0 gives ColorA and slot 15 gives ColorP.
    return QStringLiteral("Color") + QChar(u'A' + slot);
}

// Index of the first line whose name (the text before '=') equals name
// without regard to letter case, or -1.
qsizetype lineOfName(const QStringList& lines, const QString& name)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype eq = lines[i].indexOf(u'=');
        // A line without '=' is compared whole, so a bare "ColorA" is found: it reads as an empty
        // slot, and setCustomColors overwrites it.
        const QStringView lineName = eq < 0 ? QStringView(lines[i]) : QStringView(lines[i]).first(eq);
        if (lineName.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

}  // namespace

QByteArray encodeColorFile(const ColorDialogState& state)
{
    Writer out;
    out.byte(kResourceByNumber);
    out.u16(kRcData);
    // The size is passed explicitly because a view made from the array alone stops before the zero
    // byte, as is wanted for the signature below.
    out.raw(QByteArrayView(kResourceName, sizeof(kResourceName)));  // with its zero byte
    out.u16(kMemoryFlags);
    out.u32(0);  // data length, filled in at the end

    out.raw(kSignature);
    out.shortText(QString::fromLatin1(kClassName));
    out.shortText(state.name);
    if (state.color != color::Black) {
        out.shortText(kColor);
        const QString name = nameOfColor(state.color);
        if (!name.isEmpty()) {
            out.byte(vaIdent);
            out.shortText(name);
        } else {
            // Values with the top bit set turn negative here: 0xFFFFFFFF becomes -1 and is stored
            // as the single byte FF, which the reader widens back to the same 32 bits.
            out.integer(std::int32_t(state.color));
        }
    }
    if (!state.customColors.isEmpty()) {
        out.shortText(kCustomColors);
        out.byte(vaList);
        for (const QString& line : state.customColors) {
            out.byte(vaString);
            out.shortText(line);
        }
        out.byte(vaNull);
    }
    out.shortText(kLeft);
    out.integer(kDesignLeft);
    out.shortText(kTop);
    out.integer(kDesignTop);
    out.byte(vaNull);  // end of properties
    out.byte(vaNull);  // end of children

    QByteArray& bytes = out.bytes();
    // Counts what follows the 22 header bytes. The loop stores it little-endian in bytes 18 to 21,
    // so a length of 300 becomes 2C 01 00 00.
    const std::uint32_t length = std::uint32_t(bytes.size() - kHeaderSize);
    for (int i = 0; i < 4; ++i)
        bytes[kHeaderSize - 4 + i] = char(length >> (8 * i));
    return bytes;
}

// Only BadFile is caught here; other exceptions pass through. *error is written on failure alone,
// so a caller's text survives a success.
std::optional<ColorDialogState> decodeColorFile(QByteArrayView bytes, QString* error)
{
    try {
        Reader in(bytes);
        readHeader(in);
        return readStream(in);
    } catch (const BadFile& bad) {
        if (error)
            *error = bad.reason;
        return std::nullopt;
    }
}

ColorDialogState LoadColorFile(const QString& path)
{
    return decodeColorFileAt(path, readFileBytes(path));
}

ColorDialogState decodeColorFileAt(const QString& path, QByteArrayView bytes)
{
    QString reason;
    if (auto state = decodeColorFile(bytes, &reason))
        return *state;
    throw AppError(QStringLiteral("色ファイル \"%1\" を読めません。%2").arg(path, reason));
}

CustomColorSlots customColorSlots(const QStringList& lines)
{
    CustomColorSlots colours;
    for (int slot = 0; slot < kCustomColorSlots; ++slot) {
        const qsizetype line = lineOfName(lines, slotName(slot));
        if (line < 0)
            continue;
        const QString& text = lines[line];
        const qsizetype eq = text.indexOf(u'=');
        if (eq < 0)
            continue;
        // The value is hexadecimal digits: read as the colour text "$" + digits.
        const auto value = TextToColor(QLatin1Char('$') + text.mid(eq + 1));
        // "ColorA=0000FF" is read as $0000FF, which is pure red, and kept. FFFFFFFF parses too,
        // but its top byte is not 0, so the slot stays empty.
        if (value && colorKind(*value) == ColorKind::Rgb)
            colours[slot] = *value;
    }
    return colours;
}

void setCustomColors(QStringList& lines, const CustomColorSlots& colours)
{
    for (int slot = 0; slot < kCustomColorSlots; ++slot) {
        const QString name = slotName(slot);
        // The mask keeps the value at six digits, padded with zeros: 0xFF gives 0000FF. With a top
        // byte left in, customColorSlots would not accept it as an RGB value.
        const QString value = colours[slot]
                                  ? QStringLiteral("%1").arg(*colours[slot] & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                                  : QStringLiteral("ffffffff");
        const QString line = name + QLatin1Char('=') + value.toUpper();
        // With duplicate lines only the first is replaced, which is also the one customColorSlots
        // reads. The whole line is rewritten, so "colora=..." becomes "ColorA=...".
        const qsizetype at = lineOfName(lines, name);
        if (at < 0)
            lines << line;
        else
            lines[at] = line;
    }
}
