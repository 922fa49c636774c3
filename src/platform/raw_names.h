#pragma once
// File names as the system holds them: bytes. A name the system gives that
// is not UTF-8 (what a zip made on Japanese Windows leaves: code page 932
// bytes) cannot be reached through QString paths, which are UTF-8 here;
// these functions list, decode and rename such names by their bytes.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

namespace platform {

// What lies at a byte path, a final symbolic link followed; Missing for a
// dangling link too.
enum class RawKind { Missing, File, Folder, Other };

struct RawEntry {
    QByteArray name;  // the bytes the folder holds, never "." or ".."
    RawKind kind = RawKind::Missing;
    bool link = false;  // the name itself is a symbolic link
};

// The entries of the folder at the byte path, in the order the system gives
// them; empty when it cannot be read. Nothing is opened but the folder, so
// a FIFO among them cannot make the listing wait. notUtf8Only keeps only
// names that are not UTF-8 (the others are not even looked at).
std::vector<RawEntry> rawEntries(const QByteArray& folder, bool notUtf8Only = false);

// The name is valid UTF-8, so a QString path reaches it.
bool isUtf8Name(QByteArrayView name);

// The name read as code page 932, when every byte decodes and the result is
// a name a file can have: not empty, no control character, no '/', not "."
// or "..".
std::optional<QString> ansiFileName(QByteArrayView name);

// The name for the user's eyes: valid UTF-8 as it is, every other byte as
// "\xNN".
QString escapedName(QByteArrayView name);

// The byte path of a QString path (UTF-8).
QByteArray bytePath(const QString& path);

// Renames from to to, both byte paths in one folder, never replacing what is
// at to: the rename fails and both stay as they were. reason gets why.
bool renameNoReplace(const QByteArray& from, const QByteArray& to, QString* reason = nullptr);

}  // namespace platform
