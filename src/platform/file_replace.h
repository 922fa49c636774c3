#pragma once
// Replacing a file whole so that, wherever the process or the system stops,
// the file is its old version or its new one, never a part or nothing: the
// new bytes go to a hidden temporary file beside it, are synced to the
// disk, and are renamed over the file; the folder is synced last. Nothing
// is moved away before its replacement is in place.
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

namespace platform {

// The system calls of a replacement, each reported once it has returned.
enum class ReplaceStep {
    OpenTemporary,  // the temporary file made beside the file
    Write,          // one write of the new bytes into it
    SyncFile,       // the temporary file on the disk
    LinkOld,        // the old version given a second name (keepVersion)
    Rename,         // the temporary file in the file's place
    LinkNew,        // the temporary file given a new file's name (createFile)
    SyncFolder,     // the new name on the disk
};
// Called after each step of every replacement in the process, so that a
// test can stop the process right there; null for none (the program's).
using ReplaceStepHook = void (*)(ReplaceStep);
void setReplaceStepHook(ReplaceStepHook hook);

// Replaces the file at path with bytes; a symbolic link there is followed
// and the file it points to replaced, the link staying. The file keeps its
// permissions. beforeRename runs once the new bytes are synced beside the
// file; what it throws ends the replacement with the file as it was.
// Throws AppError naming path; the file then stays as it was and no
// temporary file is left.
void replaceFile(const QString& path, QByteArrayView bytes, const std::function<void()>& beforeRename = {});

// Makes a new file at path holding bytes, modified at `modified` when it is
// valid, whole or not at all: written and synced under a hidden temporary
// name, then given its name by a hard link, which never replaces what is
// there. False, with nothing written, when something is at path already;
// throws AppError naming path otherwise. On a volume without hard links
// the file is made at its name directly (O_EXCL), as the best it allows.
bool createFile(const QString& path, QByteArrayView bytes, const QDateTime& modified = {});

// New files as createFile makes them: each is written under a hidden
// temporary name beside its path, synced, given its name by a hard link
// (never replacing), and the folders synced; so a name appears only for a
// file whose bytes are on the disk. From 64 files on, the syncs are two of
// each volume for all of them instead of two per file.
// made[i] is false where something was at files[i]'s path. Throws AppError
// naming the file when the system fails; the files made before stay made
// (made tells which), the others are not.
struct NewFile {
    QString path;
    QByteArray bytes;
    QDateTime modified;  // invalid: now
};
void createFiles(const std::vector<NewFile>& files, std::vector<bool>& made);

// Keeps the file's present version at `at`, where nothing may be: a second
// name for the same file (a hard link) where the volume allows, else a copy
// written whole as replaceFile writes. A file reached through a symbolic
// link is copied, so the version kept never follows the link's later
// target. Throws AppError naming `at`.
void keepVersion(const QString& file, const QString& at);

// Whether a name in a folder is a temporary file of replaceFile: hidden
// (starting with '.'), so a folder scan that skips hidden files never takes
// it for an entry, and never ending in the file's own extension.
bool isReplacementTemporary(QStringView fileName);
// Removes the temporary files that replacements stopped by a crash left in
// folder; those of a replacement still running are held and stay.
void removeLeftoverTemporaries(const QString& folder);

}  // namespace platform
