/*
 * Finds Qt's installed translations and loads the Japanese one for the running application, which
 * must exist before installQtTranslation can succeed.
 */
#include "widgets/qt_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

QString qtTranslationFolder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

QTranslator* installQtTranslation(const QString& folder)
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_ja"), folder) || !QCoreApplication::installTranslator(translator)) {
        // Its parent would otherwise keep the failed translator until the application ends.
        delete translator;
        return nullptr;
    }
    return translator;
}
