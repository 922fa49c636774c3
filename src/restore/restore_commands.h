#pragma once
// "バックアップから戻す...": a kept version of the data file back in
// place of the one in use, which becomes a backup itself; the list is then
// filled from the file as at start-up.
#include <QObject>

class CommandContext;

class RestoreCommands : public QObject {
    Q_OBJECT
public:
    // Binds MN_BACKUP.
    explicit RestoreCommands(CommandContext& context, QObject* parent = nullptr);

    void MN_BACKUPClick();

    // What the start-up says when the data file is missing: that it ends,
    // and, when a backup can be restored, the newest such and the command
    // line that puts it back.
    static QString missingDataFileText(const QString& dataFile);

private:
    CommandContext& w_;
};
