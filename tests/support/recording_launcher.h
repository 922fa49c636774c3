#pragma once
// A launcher that records what it was asked to open or start, and starts
// nothing; installed while it lives. With succeed false it reports that the
// desktop could not open or start it.
#include "platform/launcher.h"

#include <QStringList>

class RecordingLauncher : public Launcher {
public:
    RecordingLauncher() { platform::setLauncher(this); }
    ~RecordingLauncher() override { platform::setLauncher(nullptr); }
    bool openAddress(const QUrl& address) override
    {
        // What reaches the desktop's opener: the address in its encoded form.
        opened << QString::fromUtf8(address.toEncoded());
        return succeed;
    }
    bool startProgram(const QString& program, const QString& argument) override
    {
        started << program + QStringLiteral(" | ") + argument;
        return succeed;
    }
    QStringList opened;
    QStringList started;
    bool succeed = true;
};
