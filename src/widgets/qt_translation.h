#pragma once
// Qt's own texts in Japanese: the buttons, labels and titles of the standard
// dialogs (colour, file, message boxes), from Qt's translation of its base
// module as the system installs it.
#include <QString>

class QTranslator;

// Where Qt's translations are installed.
QString qtTranslationFolder();

// Installs qtbase_ja of folder into the application, owned by it; nullptr,
// and nothing changed, when the file is missing or unreadable.
QTranslator* installQtTranslation(const QString& folder = qtTranslationFolder());
