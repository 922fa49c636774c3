#pragma once
// The one reader and writer of text files: data file, search history,
// settings file and HTML page; and of whole files of bytes (the colour file).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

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
// very end adds no empty line; a NUL ends the text.
TextContent decodeText(QByteArrayView bytes);
// CR LF after every line; the mark of the encoding first (none for Ansi).
QByteArray encodeText(const QStringList& lines, TextEncoding encoding);

// Throws AppError with the system's reason when the file cannot be read.
TextContent readTextFile(const QString& path);
// Replaces the file whole (platform::replaceFile: a hidden temporary file
// beside it, synced, renamed over it), so that the file is the old or the
// new version at every instant: on any failure the old file stays as it
// was and AppError is thrown.
void writeTextFile(const QString& path, const QStringList& lines,
                   TextEncoding encoding = TextEncoding::Ansi);
// The same in code page 932 for count lines held elsewhere: lineAt(i) is
// line i, asked for in order, twice over.
using LineAt = std::function<const QString&(qsizetype)>;
void writeAnsiFile(const QString& path, qsizetype count, const LineAt& lineAt);

// Calls use with the file's bytes (mapped when the file allows it); throws
// AppError with the system's reason when the file cannot be read.
void withFileBytes(const QString& path, const std::function<void(QByteArrayView)>& use);

// For readers that place lines themselves: code page 932 text without a
// byte-order mark, cut into lines as decodeText cuts it. Files from 4 GiB
// on are not cut (false).
bool startsWithByteOrderMark(QByteArrayView bytes);
struct LineSpan {
    quint32 start;
    quint32 length;
};
bool ansiLineSpans(QByteArrayView bytes, std::vector<LineSpan>& lines);
// Decodes single code page 932 lines into texts made in chunks; short
// lines that repeat (colour and folder names, marks) come back as one
// shared string.
class AnsiLineDecoder {
public:
    AnsiLineDecoder();
    ~AnsiLineDecoder();
    QString decode(QByteArrayView line, EntryChunks& chunks);

private:
    struct Cache;
    std::unique_ptr<Cache> cache_;
};

// The whole file's bytes; throws AppError with the system's reason.
QByteArray readFileBytes(const QString& path);
// Replaces the file whole with the bytes, as writeTextFile does.
void writeFileBytes(const QString& path, QByteArrayView bytes);
