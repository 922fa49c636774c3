#include "platform/launcher.h"

#include <QDesktopServices>
#include <QProcess>

namespace {

class DesktopLauncher : public Launcher {
public:
    bool openAddress(const QUrl& address) override { return QDesktopServices::openUrl(address); }
    bool startProgram(const QString& program, const QString& argument) override
    {
        return QProcess::startDetached(program, {argument});
    }
};

Launcher* installed = nullptr;

}  // namespace

namespace platform {

Launcher& launcher()
{
    static DesktopLauncher desktop;
    return installed ? *installed : desktop;
}

void setLauncher(Launcher* l)
{
    installed = l;
}

QUrl siteAddress(const QString& text)
{
    // Tolerant as a browser is: a space, a "|" or a lone "%" is encoded
    // rather than refused. Text without a scheme is still no address, so an
    // option ("--x") never reaches the opener or a browser.
    const QUrl url(text.trimmed(), QUrl::TolerantMode);
    // A scheme of one letter is a drive letter, not a scheme.
    if (!url.isValid() || url.isRelative() || url.scheme().size() < 2)
        return {};
    return url;
}

}  // namespace platform
