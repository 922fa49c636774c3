#include "fetch/archive_commands.h"

#include "commands/command_context.h"
#include "commands/settings_file.h"
#include "commands/guard.h"
#include "commands/prompts.h"
#include "fetch/dead_link_commands.h"
#include "platform/app_error.h"
#include "platform/launcher.h"
#include "platform/program_files.h"
#include "store/ini_file.h"
#include "store/tsm.h"

#include <QSet>

namespace {

bool hasCopy(const DeadLinkRow& row)
{
    return row.archive && !row.archive->copy.isEmpty();
}

}  // namespace

ArchiveCommands::ArchiveCommands(CommandContext& context, LinkHistory& history, std::function<void()> saveHistory,
                                 QObject* parent)
    : QObject(parent), w_(context), history_(history), saveHistory_(std::move(saveHistory))
{
}

void ArchiveCommands::fill(DeadLinksDialog::Actions& actions)
{
    actions.findArchives = [this](const std::vector<DeadLinkRow>& rows) { find(rows); };
    actions.openArchives = [this](const std::vector<DeadLinkRow>& rows) { openCopies(rows); };
    actions.useArchives = [this](const std::vector<DeadLinkRow>& rows) { useCopies(rows); };
}

void ArchiveCommands::attach(DeadLinksDialog* dialog)
{
    dialog_ = dialog;
    connect(dialog, &QDialog::finished, this, [this] { search_.stop(); });
}

void ArchiveCommands::find(const std::vector<DeadLinkRow>& rows)
{
    if (search_.running() || rows.empty())
        return;
    const qint64 now = linkClockNow();
    std::vector<QString> due;
    std::vector<QString> recent;
    QSet<QString> seen;
    for (const DeadLinkRow& row : rows) {
        if (seen.contains(row.address))
            continue;
        seen.insert(row.address);
        (archiveLookUpDue(history_, row.address, now) ? due : recent).push_back(row.address);
    }
    // An address looked up lately is asked again only when the user says so.
    if (!recent.empty() &&
        prompts().confirm(
            QStringLiteral("選んだうち %1 件は30日以内にアーカイブを探しています。\r\n\r\nもう一度探しますか？")
                .arg(recent.size())))
        due.insert(due.end(), recent.begin(), recent.end());
    if (due.empty())
        return;
    std::vector<ArchiveTarget> targets;
    targets.reserve(due.size());
    for (const QString& address : due)
        targets.push_back(archiveTargetOf(history_, address));
    const ArchiveSettings settings = archiveSettingsOf(w_.settings().read());
    if (dialog_)
        dialog_->setArchiveBusy(true);
    search_.start(dialog_ ? static_cast<QWidget*>(dialog_.data()) : w_.dialogParent(), settings, std::move(targets),
                  [this](const std::vector<ArchiveTarget>& asked, const ArchiveRunOutcome& outcome) {
                      guarded([&] { ended(asked, outcome); });
                  });
}

void ArchiveCommands::ended(const std::vector<ArchiveTarget>& targets, const ArchiveRunOutcome& outcome)
{
    if (dialog_)
        dialog_->setArchiveBusy(false);
    if (recordArchiveAnswers(history_, targets, outcome, linkClockNow()) > 0) {
        saveHistory_();
        if (dialog_)
            dialog_->updateArchives(history_);
    }
    if (outcome.offline)
        prompts().warning(archiveOfflineText());
}

void ArchiveCommands::openCopies(const std::vector<DeadLinkRow>& rows)
{
    WaitCursor wait;
    QStringList failed;
    for (const DeadLinkRow& row : rows) {
        if (!hasCopy(row))
            continue;
        const QUrl address = platform::siteAddress(row.archive->copy);
        if (address.isEmpty() || !platform::launcher().openAddress(address))
            failed << row.archive->copy;
    }
    if (!failed.isEmpty())
        throw AppError(QStringLiteral("開くことができませんでした: ") + failed.join(QStringLiteral(", ")));
}

void ArchiveCommands::useCopies(const std::vector<DeadLinkRow>& rows)
{
    changeRowAddresses(
        w_, rows, [](const DeadLinkRow& row) { return hasCopy(row) ? row.archive->copy : QString(); },
        QStringLiteral("次のお気に入りのアドレスをアーカイブの保存に変更しますか？"), ChangeKind::ArchiveCopy);
}
