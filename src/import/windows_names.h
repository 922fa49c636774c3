#pragma once
// Names below the Favorites folder that are not UTF-8: code page 932 bytes
// that a zip made on Japanese Windows leaves. No QString path reaches them,
// so the scan keeps them apart by their bytes; with the user's leave they
// get their UTF-8 names and are imported like the others.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

struct ScanLists;

struct WindowsName {
    QString folder;   // the folder that holds it (a UTF-8 path)
    QByteArray name;  // the name's bytes
    bool isFolder = false;

    QByteArray bytePath() const;
    // The name as code page 932, when it decodes to a name a file can have.
    std::optional<QString> utf8Name() const;
    // The path below root, the name escaped where it is no UTF-8 ("\x83"),
    // a folder with a '/' after it.
    QString shown(const QString& root) const;
};

// Adds every name directly in folder that is not UTF-8 and that the scan
// would take: folders (hidden ones too) and regular files that are not
// hidden. Such a folder is not walked: nothing below it has a UTF-8 path.
void collectWindowsNames(const QString& folder, std::vector<WindowsName>& names);

// The one question before renaming: the first few names that decode, then
// how many more.
QString renameQuestion(const std::vector<WindowsName>& names, const QString& root);

// Asked with the names that decode; true renames them.
using RenameAsk = std::function<bool(const std::vector<WindowsName>& decodable)>;

// When some of lists' Windows names decode and ask answers yes, renames
// each to its UTF-8 name (never over an existing one), folders before what
// they hold, and adds the renamed files and what the renamed folders hold
// to lists; the names met inside those folders are renamed the same way.
// Returns, one line each, the names left out: declined, undecodable, or
// whose rename failed, with why.
QStringList renameWindowsNames(ScanLists& lists, const QString& root, const RenameAsk& ask);

// Lines for a report of names that were not imported: a heading with the
// count, then at most `shownAtMost` names and how many more. Empty when
// there are none.
QStringList notImportedReport(const QStringList& names, qsizetype shownAtMost);
// How many names a message box lists.
constexpr qsizetype kNamesInMessage = 20;
// For the command line, which cannot ask: where such names can be imported.
inline const QString kRenameInWindowText =
    QStringLiteral("ウィンドウの「MS-Internet Explorer(TM)からの取込」で UTF-8 の名前に変えて取り込めます");
