#pragma once
// Thin layer over the operating system. Nothing outside src/platform calls
// the OS, XDG or ICU converters directly; a Windows twin of each *_unix.cpp
// file could sit beside it.
#include <QString>
#include <QByteArray>
#include <QDateTime>
#include <QStringView>

#include <string>

namespace platform {

// Shell folder numbers understood by GetSpPath.
enum Csidl : int {
    CSIDL_DESKTOP = 0,
    CSIDL_PERSONAL = 5,
    CSIDL_FAVORITES = 6,
    CSIDL_STARTUP = 7,
    CSIDL_PROGRAM_FILES = 38,
};

// Path of a special folder, without a trailing separator. Favorites is
// favoritesLocation() and the empty text when that folder does not exist.
// Throws AppError for an unknown number.
QString GetSpPath(int csidl);
// Where the Favorites folder is or would be, whether it exists or not (for
// making it): the folder the user chose, else $HOME/Favorites.
QString favoritesLocation();
// The user's choice of Favorites folder for this process, from the settings
// or a job's option; "~" stands for the home folder and a relative path
// lies below it. Empty: $HOME/Favorites again.
void setFavoritesLocation(const QString& folder);

// Code page 932 (windows-31j) with best-fit fallback; what the code page
// lacks becomes '?'.
QByteArray toAnsi(QStringView text);
QString fromAnsi(QByteArrayView bytes);
// The same into out, which has room for one unit per byte; returns the
// number of units written.
qsizetype fromAnsiInto(QByteArrayView bytes, char16_t* out);

// A byte that decodes to no character can be kept in the text as the unit
// U+DC00 + byte (a lone surrogate, which no decoded text holds; such bytes
// are 0x80 or above, but the second byte of an unassigned code page 932
// pair, from 0x40), so that the text writes back as it was read.
constexpr char16_t kKeptByteBase = 0xDC00;
constexpr char16_t kKeptByteFirst = 0xDC40;
constexpr char16_t kKeptByteLast = 0xDCFF;
enum class KeptBytes { Replaced, AsBytes };
// Whether text[i] is a kept byte: in the range and not the low half of a
// surrogate pair.
inline bool isKeptByteAt(QStringView text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    return c >= kKeptByteFirst && c <= kKeptByteLast && !(i > 0 && text[i - 1].isHighSurrogate());
}
// fromAnsi with such bytes kept.
QString fromAnsiKeepingBytes(QByteArrayView bytes);
// Whether code page 932 holds the text exactly: each character encodes and
// decodes back to itself (so no best fit such as U+301C or U+00A5, no '?',
// no surrogate).
bool fitsAnsi(QStringView text);
// Appends the text's code page 932 bytes (those of toAnsi) to out when it
// fits, and returns whether it did; out is as it was when not. With
// KeptBytes::AsBytes a kept byte is written as that byte.
bool appendAnsiExactly(QStringView text, QByteArray& out, KeptBytes kept = KeptBytes::Replaced);

// Full Unicode case folding; the key under which FilePaths are compared.
QString foldCase(QStringView text);
// FilePath equality without regard to letter case.
bool filePathEquals(QStringView a, QStringView b);
// A hash of the folded text: equal for texts filePathEquals finds equal.
quint64 foldedHash(QStringView text);

// Locale-aware comparison for the user's locale; letter case counts.
// Hyphens and apostrophes only break ties ("co-op" sorts beside "coop"),
// other punctuation keeps its full weight.
int compareText(const QString& a, const QString& b);
// Locale-aware upper-casing.
QString upperText(const QString& text);

bool fileExists(const QString& path);
// At most maxBytes from the start of a regular file (a symbolic link to one
// counts as that file) into bytes. False, with bytes empty, for anything
// else: a folder, a FIFO, a socket, a device, a missing path. The path is
// opened without blocking and then checked, so a file swapped for a FIFO
// after a folder scan still cannot hang the reader.
bool readFileHead(const QString& path, qint64 maxBytes, QByteArray& bytes);
// Folder of the running executable, ending in the separator.
QString executableDir();
// The path without the separators at its end ("/a/b//" is "/a/b"); the
// root keeps its one.
QString withoutTrailingSeparator(QString path);
// Hands memory the process freed back to the system, so that what a large
// load used only for a moment does not stay resident.
void releaseFreedMemory();
// Asks for large pages for memory about to be filled at once: touching
// fresh memory page by page costs more than filling it. Only a hint; the
// memory stays as it is.
void preferLargePages(void* memory, size_t bytes);
constexpr size_t kLargePageBytes = size_t(2) << 20;

// A key whose byte order is the order compareText gives, for sorting many
// texts at once.
QByteArray collationKey(const QString& text);
// The same key added to the end of keys, for many keys in one buffer.
void appendCollationKey(const QString& text, std::string& keys);

// The file's last write in local time at the two-second grain of DOS times;
// false for a folder, a file that cannot be reached, or a year outside
// 1980 to 2107.
bool dosFileTime(const QString& path, QDateTime& time);
// The short (8.3) form of a path. There are no short names here, so it is
// the folder and the separator alone, which reads as no file.
QString shortPathOf(const QString& path);

}  // namespace platform
