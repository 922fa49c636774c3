#pragma once
// "旧データの取込み" of the settings menu and the help menu: "説明書",
// "お読み下さい" and "バージョン情報...". The folder dialog and the version
// window come from the outside libraries ravodir1 and verinf14.
#include <QObject>
#include <QString>

class CommandContext;

class MigrateCommands : public QObject {
    Q_OBJECT
public:
    // Binds MN_OLD_IMP, MN_HELP, MN_README and MN_VER.
    explicit MigrateCommands(CommandContext& context, QObject* parent = nullptr);

    // Replaces the store with the previous version's data from a folder
    // the user chooses.
    void MN_OLD_IMPClick();
    // Opens a document of the program's folder with the desktop's program
    // for it.
    void OpenDocFile(const QString& fileName);
    void MN_HELPClick();
    void MN_READMEClick();
    // The version window.
    void MN_VERClick();

private:
    CommandContext& w_;
};
