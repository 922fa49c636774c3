#pragma once
// The settings file as the window's commands use it, through one owner: each
// read takes the file as it is now, so that a key another command (or a job
// of the command line) wrote since is seen; each change is written at once,
// the moment the command makes it, and the closing writes the window's own
// keys the same way. Nobody else opens the file while the window runs.
#include "store/ini_file.h"

#include <QString>
#include <functional>

class SettingsFile {
public:
    explicit SettingsFile(QString path) : path_(std::move(path)) {}

    const QString& path() const { return path_; }
    // The keys as the file holds them now; a missing file holds none.
    // Throws AppError when it exists but cannot be read.
    IniFile read() const { return IniFile(path_); }
    // Reads the file, lets edit change its keys and writes it back whole
    // now. Throws AppError; the file then stays as it was.
    void write(const std::function<void(IniFile&)>& edit)
    {
        IniFile ini(path_);
        edit(ini);
        ini.UpdateFile();
    }

private:
    QString path_;
};
