#include "store/text_file.h"

#include "app/app_error.h"
#include "platform/platform.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

constexpr char kBomUtf16LE[] = "\xFF\xFE";
constexpr char kBomUtf16BE[] = "\xFE\xFF";
constexpr char kBomUtf8[] = "\xEF\xBB\xBF";

// The mark is stripped before decoding, so a second mark is kept as U+FEFF.
QString decodeUnicode(QByteArrayView bytes, QStringConverter::Encoding encoding)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

QStringList splitLines(QStringView text)
{
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    qsizetype count = 0;
    for (qsizetype i = 0; i < n; ++i)
        if (p[i] == u'\n' || p[i] == u'\r')
            ++count;
    QStringList lines;
    lines.reserve(count + 1);
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c != u'\n' && c != u'\r')
            continue;
        lines.append(QString(reinterpret_cast<const QChar*>(p + start), i - start));
        if (c == u'\r' && i + 1 < n && p[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(QString(reinterpret_cast<const QChar*>(p + start), n - start));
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

QByteArray encodeUnicode(const QString& text, QStringConverter::Encoding encoding,
                         QByteArrayView bom)
{
    QStringEncoder encoder(encoding);
    QByteArray bytes = bom.toByteArray();
    bytes += encoder.encode(text);
    return bytes;
}

}  // namespace

TextContent decodeText(QByteArrayView bytes)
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
        text = decodeUnicode(bytes.sliced(3), QStringConverter::Utf8);
    } else {
        text = platform::fromAnsi(bytes);
    }
    const qsizetype nul = text.indexOf(QChar(0));
    content.lines = splitLines(nul < 0 ? QStringView(text) : QStringView(text).first(nul));
    return content;
}

QByteArray encodeText(const QStringList& lines, TextEncoding encoding)
{
    const QString text = joinLines(lines);
    switch (encoding) {
    case TextEncoding::Utf8Bom:
        return encodeUnicode(text, QStringConverter::Utf8, kBomUtf8);
    case TextEncoding::Utf16LE:
        return encodeUnicode(text, QStringConverter::Utf16LE, kBomUtf16LE);
    case TextEncoding::Utf16BE:
        return encodeUnicode(text, QStringConverter::Utf16BE, kBomUtf16BE);
    case TextEncoding::Ansi:
        break;
    }
    return platform::toAnsi(text);
}

TextContent readTextFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("ファイル \"%1\" を開けません。%2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw AppError(QStringLiteral("ファイル \"%1\" を読めません。%2").arg(path, file.errorString()));
    return decodeText(bytes);
}

void writeTextFile(const QString& path, const QStringList& lines, TextEncoding encoding)
{
    const QByteArray bytes = encodeText(lines, encoding);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw AppError(
            QStringLiteral("ファイル \"%1\" を書き込めません。%2").arg(path, file.errorString()));
}
