#pragma once
// The one reader and writer of text files: data file, search history,
// settings file and HTML page; and of whole files of bytes (the colour file).
#include <QByteArray>
#include <QHash>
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
// Replaces the file whole through QSaveFile: on any failure the old file
// stays as it was and AppError is thrown.
void writeTextFile(const QString& path, const QStringList& lines,
                   TextEncoding encoding = TextEncoding::Ansi);
// The same in code page 932 for count lines held elsewhere: lineAt(i) is
// line i, asked for in order, twice over.
using LineAt = std::function<const QString&(qsizetype)>;
void writeAnsiFile(const QString& path, qsizetype count, const LineAt& lineAt);
// The bytes writeAnsiFile writes.
QByteArray encodeAnsiLines(qsizetype count, const LineAt& lineAt);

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
// beforeReplace runs when the bytes are written and flushed beside the
// file, just before they take its place; what it throws ends the write
// with nothing replaced.
void writeFileBytes(const QString& path, QByteArrayView bytes, const std::function<void()>& beforeReplace = {});

// Whether a file (or anything else) is at path.
bool fileIsThere(const QString& path);
// Up to maxBytes of a regular file, as platform::readFileHead reads them:
// never waiting on a FIFO or device; false for anything but a file.
bool readFileHead(const QString& path, qint64 maxBytes, QByteArray& bytes);

// Files held in memory in place of the disk: while one is alive, every read
// and write of this layer (withFileBytes, readFileBytes, writeFileBytes and
// the text functions over them, fileIsThere, readFileHead) finds and keeps
// files in it, so the fuzzers run every reader and writer as on files
// without a system call. One at a time, for one thread; the program never
// makes one.
class MemoryFiles {
public:
    MemoryFiles();
    ~MemoryFiles();
    MemoryFiles(const MemoryFiles&) = delete;
    MemoryFiles& operator=(const MemoryFiles&) = delete;

    void put(const QString& path, QByteArray bytes) { files_.insert(path, std::move(bytes)); }
    // The file's bytes, or null when there is none.
    const QByteArray* find(const QString& path) const;
    void clear() { files_.clear(); }

private:
    QHash<QString, QByteArray> files_;
};
