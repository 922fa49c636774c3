#pragma once
// The one reader and writer of text files: data file, search history,
// settings file and HTML page; and of whole files of bytes (the colour file).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include "platform/platform.h"

#include <functional>
#include <memory>
#include <vector>

class EntryChunks;

enum class TextEncoding { Ansi, Utf8Bom, Utf16LE, Utf16BE };

struct TextContent {
    QStringList lines;
    TextEncoding encoding = TextEncoding::Ansi;
};

// True when text is written as one line and read back the same: it holds
// no CR or LF, which end a line, and no NUL, which ends the text. Every
// line of the program's files (data file fields, settings names and
// values, paths taken into the store) keeps to it.
inline bool isOneLine(QStringView text)
{
    for (QChar c : text) {
        // One comparison for almost every character.
        if (c.unicode() <= u'\r' && (c == u'\r' || c == u'\n' || c == QChar(0)))
            return false;
    }
    return true;
}

// Byte-order marks UTF-16 LE, UTF-16 BE, UTF-8 are tested in that order,
// otherwise code page 932. CR, LF and CR LF end a line; a line end at the
// very end adds no empty line; a NUL ends the text. With KeptBytes::AsBytes
// a byte of code page 932 or UTF-8 that decodes to nothing is kept in the
// text (platform::kKeptByteBase), so that encodeText with the same
// choice writes the bytes back as they were read.
TextContent decodeText(QByteArrayView bytes, platform::KeptBytes kept = platform::KeptBytes::Replaced);
// CR LF after every line; the mark of the encoding first. Ansi is code page
// 932 without a mark, byte for byte, while every line fits the code page
// (platform::fitsAnsi); when any does not, the whole text is UTF-8 with its
// mark, which decodeText reads, so no text is ever lost to a '?'.
QByteArray encodeText(const QStringList& lines, TextEncoding encoding,
                      platform::KeptBytes kept = platform::KeptBytes::Replaced);
// The encoding that decodeText finds in bytes.
TextEncoding encodingOf(QByteArrayView bytes);
// Whether every line fits code page 932, so that Ansi writes code page 932.
bool fitsAnsi(const QStringList& lines);

// Throws AppError with the system's reason when the file cannot be read.
TextContent readTextFile(const QString& path, platform::KeptBytes kept = platform::KeptBytes::Replaced);
// Replaces the file whole (platform::replaceFile: a hidden temporary file
// beside it, synced, renamed over it), so that the file is the old or the
// new version at every instant: on any failure the old file stays as it
// was and AppError is thrown.
void writeTextFile(const QString& path, const QStringList& lines, TextEncoding encoding = TextEncoding::Ansi,
                   platform::KeptBytes kept = platform::KeptBytes::Replaced);
// The same as Ansi (code page 932 while every line fits, otherwise UTF-8
// with its mark) for count lines held elsewhere: lineAt(i) is line i,
// asked for in order, up to four times over (twice more when it turns to UTF-8).
using LineAt = std::function<const QString&(qsizetype)>;
void writeAnsiFile(const QString& path, qsizetype count, const LineAt& lineAt);

// Calls use with the file's bytes (mapped when the file allows it); throws
// AppError with the system's reason when the file cannot be read.
void withFileBytes(const QString& path, const std::function<void(QByteArrayView)>& use);

// For readers that place lines themselves: code page 932 text without a
// byte-order mark, or UTF-8 text after its mark, cut into lines as
// decodeText cuts it (neither uses 00, 0A or 0D inside a character). Files
// from 4 GiB on are not cut (false).
bool startsWithByteOrderMark(QByteArrayView bytes);
struct LineSpan {
    quint32 start;
    quint32 length;
};
bool ansiLineSpans(QByteArrayView bytes, std::vector<LineSpan>& lines);
// Decodes single lines of code page 932 (Ansi) or UTF-8 (Utf8Bom) into
// texts made in chunks, as decodeText decodes them; short lines that
// repeat (colour and folder names, marks) come back as one shared string.
class LineDecoder {
public:
    explicit LineDecoder(TextEncoding encoding);
    ~LineDecoder();
    QString decode(QByteArrayView line, EntryChunks& chunks);

private:
    struct Cache;
    std::unique_ptr<Cache> cache_;
    bool utf8_;
};

// The whole file's bytes; throws AppError with the system's reason.
QByteArray readFileBytes(const QString& path);
// Replaces the file whole with the bytes, as writeTextFile does.
void writeFileBytes(const QString& path, QByteArrayView bytes);
