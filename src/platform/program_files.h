#pragma once
// Where the program keeps its files. A portable copy (the build folder, or a
// folder that holds its own data file) keeps everything beside the
// executable. An installed program keeps the user's files in the user's
// data folder ($XDG_DATA_HOME/vuvure/) and finds its documents and outside
// libraries in the installed places. Every path of the program's own files
// comes from here.
#include <QString>

namespace platform {

struct ProgramFiles {
    bool installed = false;
    // data file, change journal, settings, search history, colour file, link
    // history, lock; ends in '/'
    QString userDir;
    QString documents;  // the help page and the readme; ends in '/'
    QString libraries;  // the outside libraries; ends in '/'

    // Everything in one folder, as the build folder and a portable copy keep it.
    static ProgramFiles portable(const QString& folder);

    QString dataFile() const { return userDir + dataFileName(); }
    // The steps the user can take back, kept across closing and crashes.
    QString journalFile() const { return userDir + QStringLiteral("mizuoidata.journal"); }
    QString settingsFile() const { return userDir + QStringLiteral("vuvure.ini"); }
    QString searchHistoryFile() const { return userDir + QStringLiteral("mizuoiri.txt"); }
    QString colorFile() const { return userDir + QStringLiteral("mzclor.dat"); }
    // The link check's results of past runs (beside the data file).
    QString linkHistoryFile() const { return userDir + QStringLiteral("linkhistory.txt"); }
    // Held while a program runs on the folder.
    QString lockFile() const { return userDir + lockFileName(); }
    // The versions of the data file that saves replaced.
    QString backupDir() const { return userDir + QStringLiteral("backup"); }

    static QString dataFileName() { return QStringLiteral("mizuoidata.txt"); }
    static QString lockFileName() { return QStringLiteral("vuvure.lock"); }
};

// Why a write the user named (a report, an export) may not go to path: the
// message naming it when the write would land on one of the program's own
// files (data file, change journal, settings, search history, link history,
// colour file, lock) or in or on the backup folder; empty when it may go there. Where it
// lands is found as the system would write it: links at its end followed
// (one that points nowhere too), its folder resolved ("..", links), and a
// file that is another name of an own file (a hard link) is that file.
QString refusalAsTarget(const QString& path, const ProgramFiles& files);

// The files of the running executable.
ProgramFiles programFiles();
// The files of an executable in executableDir: installed when that folder
// holds no data file and the installed private library folder lies at its
// place relative to it (<prefix>/bin and <prefix>/lib/.../vuvure); the
// user's data folder is $XDG_DATA_HOME/vuvure/ (~/.local/share/vuvure/).
ProgramFiles programFilesFor(const QString& executableDir);

// The first start of an installed program: the user's data folder does not
// exist yet, so it is made with an empty data file. Does nothing for a
// portable copy or a folder that exists. Throws AppError naming the path
// when the folder or the data file cannot be made.
void prepareUserDir(const ProgramFiles& files);

}  // namespace platform
