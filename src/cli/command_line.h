#pragma once
// The program's command line: no option starts the window; the options run
// one job without a window and end.
#include <QString>
#include <QStringList>

// Exit codes of the program.
enum ExitCode : int {
    ExitOk = 0,
    ExitFailed = 1,        // the job could not be done (a bad file, a file that cannot be written)
    ExitUsage = 2,         // an unknown option, a missing or bad argument
    ExitLocked = 3,        // another program holds the program folder
    ExitInterrupted = 130  // Ctrl+C stopped a link check; what was done is kept
};

struct LinkCheckOptions {
    int workers = 2;  // as the window's fetch-all
    int perHost = 2;  // requests at once to one host
    // Per check of one site (its HEAD and a GET after it together); 0: none,
    // as the window's fetch-all. A job without a window never hangs on a site.
    long timeoutMs = 30 * 1000;
    bool markFailed = false;
    QString reportFile;  // the CSV report (of --duplicates too); "-": standard output; empty: none
    QString caFile;      // certificates trusted instead of the system's (tests)
};

struct CommandLine {
    enum Action {
        Window,
        Help,
        Version,
        Usage,
        ImportBookmarks,
        ExportBookmarks,
        CheckLinks,
        Duplicates,
        ListBrowsers,
        ImportBrowser,
        UpdateMoved,
        ListBackups,
        RestoreBackup,
        FindArchived,
        UseArchived,
        ListChanges,
        Undo,
        Redo
    };
    Action action = Window;
    int backup = 0;  // the backup --restore-backup restores, 1 the newest
    int steps = 1;   // how many steps --undo and --redo take
    QString file;    // the bookmark file of an import or export; the browser, profile or path of a browser import
    LinkCheckOptions check;
    QString favorites;  // --favorites: the Favorites folder of this job; empty: the settings' choice
    QString error;      // for Usage: one line naming the option at fault
    QString helpText;   // the usage, for Help and Usage
};

// args[0] is the program's name. Never ends the program and prints nothing.
CommandLine parseCommandLine(const QStringList& args);
