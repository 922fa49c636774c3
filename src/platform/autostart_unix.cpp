// XDG autostart entries: a desktop entry in the autostart folder.
#include "platform/autostart.h"

#include "platform/app_error.h"
#include "platform/file_replace.h"
#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform {
namespace {

// A string value may hold no line break or control character; its own
// escapes (\s \n \t \r \\) come after the Exec quoting.
QString escapeStringValue(const QString& text)
{
    // One pass over the text, so the backslashes added here are not escaped a second time.
    QString out;
    for (const QChar c : text) {
        switch (c.unicode()) {
            case '\\':
                out += QStringLiteral("\\\\");
                break;
            case '\n':
                out += QStringLiteral("\\n");
                break;
            case '\t':
                out += QStringLiteral("\\t");
                break;
            case '\r':
                out += QStringLiteral("\\r");
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

QString startupEntryPath(const QString& title)
{
    return GetSpPath(CSIDL_STARTUP) + QLatin1Char('/') + title + QStringLiteral(".desktop");
}

QString desktopExecArgument(const QString& executable)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : executable) {
        // These four stay special inside the double quotes of an Exec argument, so each gets a
        // backslash before it.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    // The backslashes from the quoting are doubled in turn: /opt/a$b is "/opt/a\$b" after the loop
    // and "/opt/a\\$b" in the file, and one backslash in a path ends up as four.
    return escapeStringValue(quoted);
}

void createStartupEntry(const QString& path, const QString& title, const QString& executable)
{
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath also succeeds when the folder is already there; a failure throws before anything is
    // written at path.
    if (!QDir().mkpath(folder))
        throw AppError(QStringLiteral("フォルダ %1 を作成できませんでした。").arg(folder));
    // Escaping keeps a line break in the title from starting another key. The Exec value comes
    // back already escaped, and a second pass would double its backslashes again.
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=") + escapeStringValue(title) +
                         QStringLiteral("\nExec=") + desktopExecArgument(executable) + QLatin1Char('\n');
    replaceFile(path, text.toUtf8());
}

void removeStartupEntry(const QString& path)
{
    QFile::remove(path);
}

}  // namespace platform
