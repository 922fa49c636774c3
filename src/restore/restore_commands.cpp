/*
 * Puts a kept backup back in place of the data file and of the store's entries. The menu handler
 * lists the backups in a dialog, asks for confirmation, and has DataFile save the store in use
 * before the chosen bytes replace the file; the entries handed back then replace the store's. A
 * second path builds the start-up message for a missing data file from the same kind of list.
 */
#include "restore/restore_commands.h"

#include "commands/change_applier.h"
#include "commands/command_context.h"
#include "commands/prompts.h"
#include "restore/tf_backup.h"
#include "store/data_file.h"
#include "store/tsm.h"

#include <QAction>
#include <QFileInfo>

RestoreCommands::RestoreCommands(CommandContext& context, QObject* parent) : QObject(parent), w_(context)
{
    w_.bind(w_.menuItem(QStringLiteral("MN_BACKUP")), [this](QAction*) { MN_BACKUPClick(); });
}

void RestoreCommands::MN_BACKUPClick()
{
    DataFile& dataFile = w_.dataFile();
    TF_BACKUP dialog(w_.dialogParent());
    dialog.setBackups(dataFile.backups(), backupFolderOf(dataFile.path()));
    if (dialog.exec() != QDialog::Accepted || !dialog.chosen())
        return;
    const Backup backup = *dialog.chosen();
    const QString when = backup.replacedAt.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    if (!prompts().confirm(
            QStringLiteral("%1 のバックアップ (%2 件) に戻しますか？\r\n今の内容はバックアップになります")
                .arg(when)
                .arg(backup.favorites),
            true))
        return;
    // The store in use is saved first, as the save policy saves a restore,
    // so that its changes become the newest backup; then the chosen
    // version takes the data file's place and the store's.
    std::vector<SharedEntry> entries = dataFile.restore(backup, [this] {
        // Runs after DataFile has read the chosen backup's bytes: with ten kept already, this save
        // can rotate the oldest out, and that may be the very one chosen.
        w_.changes().apply({ChangeKind::Restore, {}, {}});
    });
    w_.changes().apply({ChangeKind::Restore, {}, {StoreStep::replace(std::move(entries))}});
    w_.rebuildList();
    w_.setStatusText(QStringLiteral("%1 のバックアップに戻しました").arg(when));
}

QString RestoreCommands::missingDataFileText(const QString& dataFile)
{
    QString text = QStringLiteral("mizuoidata.txt が見つからないので終了します");
    const std::vector<Backup> kept = listBackups(dataFile);
    for (size_t i = 0; i < kept.size(); ++i) {
        const Backup& backup = kept[i];
        if (!backup.damage.isEmpty())
            continue;
        // The number counts damaged backups too, as DataFile::restore(int) does: when the newest
        // is damaged and the next is whole, i is 1 and the command line says 2.
        text += QStringLiteral(
                    "\r\n\r\nバックアップ %1 (%2、%3 件) が残っています。\r\n"
                    "vuvure --restore-backup %4 で戻せます")
                    .arg(QFileInfo(backup.path).fileName(),
                         backup.replacedAt.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")))
                    .arg(backup.favorites)
                    .arg(i + 1);
        break;
    }
    return text;
}
