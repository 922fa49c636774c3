#pragma once
// "MS-Internet Explorer(TM)からの取込": the Favorites folder into the store.
#include "import/favorites_scan.h"

#include <QObject>

class CommandContext;

class ImportCommand : public QObject {
    Q_OBJECT
public:
    // Binds MN_IE.
    explicit ImportCommand(CommandContext& context, QObject* parent = nullptr);

    // The import of the Favorites folder; names it left out are shown after.
    void MN_IEClick();

    // The question before an import; false when the user answered No.
    bool confirmImport();
    // Imports the Favorites folder root with the progress bar and the status
    // texts, and fills the list anew. Names that are not UTF-8 are renamed
    // first when the user says so; those left out are in notImported.
    ImportCounts importFrom(const QString& root);

private:
    CommandContext& w_;
};
