#pragma once
// The command-line jobs: each reads and writes the same files as the window
// (the data file and settings in the program's files, the Favorites folder),
// in the same formats, while holding the program folder's lock.
#include "bookmarks/browser_profiles.h"
#include "platform/program_files.h"
#include "store/own_file.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <atomic>

struct JobEnvironment {
    platform::ProgramFiles files;             // the data file, settings and lock
    QString favorites;                        // the Favorites folder; empty: the platform's place for it
    const std::atomic<bool>* stop = nullptr;  // stops a link check; none: Ctrl+C does
    bool errIsTerminal = false;               // the progress bar needs a terminal
    OwnFile::Clock clock;                     // the time names of kept versions tell; none: the system's
    BrowserHome browsers;                     // where the browsers' profiles are looked for; empty: the user's
};

// Parses args (args[0] is the program) and runs what they ask: help,
// version, a usage error or one job. Returns the exit code. The window is
// not started here: args that ask for it are a usage error.
int runCommandLine(const QStringList& args, const JobEnvironment& env, QTextStream& out, QTextStream& err);

// The program's command-line start: the application object, the real
// streams and the files of the executable (portable or installed).
int runCommandLine(int argc, char* argv[]);
