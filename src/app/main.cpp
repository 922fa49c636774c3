#include "app/tf_main.h"
#include "cli/jobs.h"
#include "platform/program_files.h"
#include "widgets/qt_translation.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // Any option is a job without a window (or help, version, a usage error).
    if (argc > 1)
        return runCommandLine(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vuvure"));
    // The window's standard dialogs speak Japanese as the rest of it does;
    // without the translation they keep Qt's English. Jobs print their own
    // texts and load none.
    installQtTranslation();
    TF_MAIN window(platform::programFiles());
    if (!window.FormCreate())
        return 0;
    window.show();
    return app.exec();
}
