#include "app/tf_main.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vuvure"));
    TF_MAIN window;
    if (!window.FormCreate())
        return 0;
    window.show();
    return app.exec();
}
