#pragma once
// A launcher that records what it was asked to open or start, and starts
// nothing; installed while it lives.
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
        return true;
    }
    bool startProgram(const QString& program, const QString& argument) override
    {
        started << program + QStringLiteral(" | ") + argument;
        return true;
    }
    QStringList opened;
    QStringList started;
};
