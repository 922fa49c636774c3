#pragma once
// Opening addresses and starting programs. Tests install their own launcher
// so that nothing is started.
#include <QString>
#include <QUrl>

class Launcher {
public:
    virtual ~Launcher() = default;
    // Hands the address to the desktop's default handler for its scheme.
    virtual bool openAddress(const QUrl& address) = 0;
    // Starts program with one argument, never through a shell.
    virtual bool startProgram(const QString& program, const QString& argument) = 0;
};

namespace platform {
Launcher& launcher();
// Installs l (not owned); nullptr puts the desktop's launcher back.
void setLauncher(Launcher* l);
// The address as a URL when it is an absolute URL with a scheme, read as
// tolerantly as a browser reads it; an invalid URL otherwise, which must
// never be opened or passed on. Hand it on in its encoded form
// (QUrl::toEncoded: a space as %20), as a browser would send it.
QUrl siteAddress(const QString& text);
}  // namespace platform
