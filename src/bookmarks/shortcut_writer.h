#pragma once
// Internet shortcuts (.url) written into the Favorites folder from bookmark
// links: names Windows can hold that keep the title, nothing ever
// overwritten, nothing written outside the folder.
#include "bookmarks/bookmark_file.h"
#include "web/file_operation.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// What a title lost on its way to a name Windows can hold.
enum NameChange : unsigned {
    kForbiddenCharacters = 1,  // \ / : * ? " < > | became their full-width forms
    kControlCharacters = 2,    // dropped, with surrogates that have no partner
    kEdgeDotsOrSpaces = 4,     // leading dots (a hidden file), trailing dots and spaces
    kDeviceName = 8,           // CON, NUL, COM1, ... took a '_'
    kCut = 16,                 // too long
};
// The report's words for each change in changes, in the order above.
QStringList nameChangeTexts(unsigned changes);

// A file or folder name from a title, every character kept but for what
// Windows forbids in a name: \ / : * ? " < > | become ＼／：＊？＂＜＞｜,
// control characters are dropped, leading dots (a hidden file here) and
// trailing dots and spaces removed, a device name (CON, PRN, AUX, NUL,
// COM1-9, LPT1-9, any case, before the first dot) takes a '_', and the name
// is cut to maxBytes bytes of UTF-8 at a character's edge. An empty result
// takes the fallback through the same rules (and "_" when that is empty
// too). *changes, when given, gets the NameChange bits of the title.
QString safeFileName(const QString& title, const QString& fallback, int maxBytes = 255, unsigned* changes = nullptr);
// The host of a web address, for a link without a title.
QString hostOf(const QString& url);

// What became of one link.
struct ShortcutResult {
    enum Kind { Written, AlreadyThere, Failed };
    Kind kind = Failed;
    QString path;    // the shortcut written or found
    QString reason;  // why it failed
    // NameChange bits of a written shortcut's title; a folder made for it
    // whose name had to change counts in folderChanges.
    unsigned changes = 0;
    std::vector<unsigned> folderChanges;
};

class ShortcutWriter {
public:
    enum class Mode {
        Write,  // shortcuts and their folders are made
        Count,  // nothing is made or written; each write answers what it
                // would have done, for the question before an import
        Plan,   // folders are made, each shortcut becomes an operation
                // (takePlanned()) for whoever carries out the change
    };
    // root: the Favorites folder, which must exist unless counting.
    explicit ShortcutWriter(const QString& root, bool countOnly = false);
    ShortcutWriter(const QString& root, Mode mode);

    // Writes the shortcut (shortcutBytes of web/shortcut_file.h) for the
    // link into its folder (created when missing), named after its title,
    // with the file time of the link.
    // A name taken (in any letter case, as on Windows) by a shortcut to the
    // same address means the link is there already; a name taken otherwise
    // gets " (2)", " (3)", ..., up to " (10000)". Each name's numbers are
    // remembered, so a link costs the same however many of its title came
    // before.
    // Planning, a shortcut counted as Written is the next planned one: a
    // new file whose name nothing held when it was planned.
    ShortcutResult write(const BookmarkLink& link);
    // The shortcuts planned so far, in order, taken out of the writer.
    std::vector<FileOperation> takePlanned() { return std::exchange(planned_, {}); }

private:
    // The folder for the link's folder names, made on the way; empty with
    // *reason when one cannot be made.
    QString folderFor(const QStringList& names, QString* reason, std::vector<unsigned>* changes);
    // The names in a folder, folded -> as they are, read once per folder
    // and kept up to date.
    QHash<QString, QString>& namesIn(const QString& folder);
    QString urlOf(const QString& path);

    // What is known of the numbered names of one name in one folder, so
    // that the next link of that name starts where the last one stopped
    // instead of trying every number again.
    struct NameRun {
        int next = 1;  // every name numbered below it is taken
        // Shortcuts: the address of each taken name -> the first name holding it.
        QHash<QString, QString> addresses;
        // Folders: the taken name that is a folder to share, once found or made.
        QString shared;
    };

    QString root_;
    Mode mode_;
    std::vector<FileOperation> planned_;
    QHash<QString, QString> folders_;                // joined folder names -> folder path
    QHash<QString, QHash<QString, QString>> names_;  // folder path -> its names
    QHash<QString, QString> writtenUrls_;            // shortcut written in this run -> its address
    // Keyed by folder path, '/' and the folded first name of the sequence.
    QHash<QString, NameRun> shortcutRuns_;
    QHash<QString, NameRun> folderRuns_;
    QSet<QString> plannedFolders_;  // folders a count made on paper
};
