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

private:
    CommandContext& w_;
};
