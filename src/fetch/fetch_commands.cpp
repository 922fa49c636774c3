// The fetch-all commands of the main window: starting a run with its progress
// dialog, stopping it, the error option and clearing every excluded mark.
#include "fetch/fetch_commands.h"

#include "commands/command_context.h"
#include "commands/guard.h"
#include "commands/prompts.h"
#include "fetch/archive_commands.h"
#include "fetch/dead_links_dialog.h"
#include "list/list_model.h"
#include "platform/platform.h"
#include "store/entry_mark.h"
#include "store/save_policy.h"
#include "store/tsm.h"

#include <QAction>

#include <algorithm>

namespace {

QString zensyuQuestion()
{
    const QChar quote = QLatin1Char('"');
    return QStringLiteral(
               "リストに表示されているサイトの更新日時を取得しますか？\r\n\r\n"
               "これにより、リンク切れの有無を確認することができます。\r\n\r\n\r\n"
               "* エラーとなってもサイトは存在する場合があります\r\n\r\n"
               "* 対象外(*印)となったサイトは取得を行いません\r\n\r\n"
               "* サイト数が多い場合は時間がかかる場合があります。時間の短縮をする場合は、例えば") +
           quote + QStringLiteral("あ行") + quote + QStringLiteral("のみを表示して取得して下さい");
}

}  // namespace

FetchCommands::FetchCommands(CommandContext& context, QObject* parent)
    : QObject(parent),
      w_(context),
      history_(context.files().linkHistoryFile(), [&context](const QString& text) { context.setStatusText(text); }),
      deadLinks_(context),
      fetched_(context),
      run_([this](const FetchRow& row, const FetchTexts& texts, bool current) { applyResult(row, texts, current); })
{
    w_.bind(w_.menuItem(QStringLiteral("MN_ZENSYU")), [this](QAction*) { MN_ZENSYUClick(); });
    w_.bind(w_.menuItem(QStringLiteral("MN_ALL_TAIGAI")), [this](QAction*) { MN_ALL_TAIGAIClick(); });
    w_.bind(w_.menuItem(QStringLiteral("MN_LINKLIST")), [this](QAction*) { MN_LINKLISTClick(); });
    // The verdict of the last check, where the date or the error is shown.
    w_.rows().setToolTip([this](const ListRow& row, int column) {
        return column == field::Updated ? resultToolTip(linkHistory(), row.fields[field::Url]) : QString();
    });
    // A checkable item switches its own check mark when clicked; the option
    // is read when a run starts and saved at closing, so nothing else is done.
    w_.bind(w_.menuItem(QStringLiteral("MN_TAIGAI_ERR")), [](QAction*) {});
}

void FetchCommands::MN_ZENSYUClick()
{
    if (w_.rows().rowCount() == 0) {
        prompts().warning(QStringLiteral("取得できる項目がありません"));
        return;
    }
    if (!prompts().confirm(zensyuQuestion()))
        return;
    w_.focusSearch();
    w_.clearSelection();

    const std::vector<ListRow>& rows = w_.rows().rows();
    // The total is what the workers will fetch, so the count ends at it.
    const int counted = int(std::count_if(rows.begin(), rows.end(),
                                          [](const ListRow& row) { return isFetched(row.fields[field::Excluded]); }));
    const QString errorMark = w_.menuItem(QStringLiteral("MN_TAIGAI_ERR"))->isChecked() ? markOn() : QString();
    answers_.clear();
    fetched_.clear();
    run_.start(w_.dialogParent(), fetchRowsOf(rows), counted, errorMark);
    fetched_.selectNow();
    // The history takes the run's answers once it has ended.
    std::vector<RunAnswer> answers;
    answers.swap(answers_);
    history_.recordRun(answers, w_.store());
}

LinkHistory& FetchCommands::linkHistory()
{
    return history_.history();
}

void FetchCommands::MN_LINKLISTClick()
{
    LinkHistory& history = linkHistory();
    if (history.isEmpty()) {
        prompts().information(QStringLiteral("リンクの履歴がまだありません。先に「全取得」を実行して下さい"));
        return;
    }
    DeadLinksDialog::Actions actions;
    actions.open = [this](const std::vector<DeadLinkRow>& rows) { deadLinks_.openSites(rows); };
    actions.select = [this](const std::vector<DeadLinkRow>& rows) { deadLinks_.selectInList(rows); };
    actions.changeAddresses = [this](const std::vector<DeadLinkRow>& rows) { deadLinks_.changeMovedAddresses(rows); };
    ArchiveCommands archive(w_, history, [this] { history_.save(w_.store()); });
    archive.fill(actions);
    DeadLinksDialog dialog(w_.dialogParent(), deadLinkRows(w_.rows().rows(), history), actions);
    archive.attach(&dialog);
    dialog.follow(w_.store(), history);
    dialog.exec();
}

void FetchCommands::applyResult(const FetchRow& row, const FetchTexts& texts, bool current)
{
    guarded([&] {
        // The row only while the list still holds it (a late result may
        // come after a rebuild); the entry by its FilePath in any case,
        // which is the row's own entry while that still holds the path.
        const int r = w_.rows().findRow(row.id, row.index);
        if (r >= 0) {
            w_.rows().setField(r, field::Updated, texts.updated);
            w_.rows().setField(r, field::Excluded, texts.excluded);
            // The selection shows what the current run fetched.
            if (current)
                fetched_.add(row.id, r);
        }
        int entry = w_.store().entryActedOn(row.entryId);
        if (entry < 0 || !platform::filePathEquals(w_.store().field(entry, field::FilePath), row.FilePath))
            entry = w_.store().findEntry(row.FilePath);
        if (entry >= 0) {
            w_.store().setField(entry, field::Updated, texts.updated);
            w_.store().setField(entry, field::Excluded, texts.excluded);
            saveAfterChange(ChangeKind::FetchResults, w_.dataFile(), w_.store());
        }
        // The history takes the current run's answers when it ends.
        if (current)
            answers_.push_back({row.Url, texts.verdict});
    });
}

void FetchCommands::MN_ALL_TAIGAIClick()
{
    if (!prompts().confirm(
            QStringLiteral("対象外欄の * を外してリストのすべてのサイトを\r\n\r\n全取得の対象にしますか？")))
        return;
    WaitCursor wait;
    // The rows shown only; a row whose entry is gone keeps its mark.
    for (int r = 0; r < w_.rows().rowCount(); ++r) {
        if (w_.rows().row(r).fields[field::Excluded].isEmpty())
            continue;
        const int entry = w_.store().entryActedOn(w_.rows().row(r).entryId);
        if (entry < 0)
            continue;
        w_.store().setField(entry, field::Excluded, QString());
        w_.rows().setField(r, field::Excluded, QString());
    }
    saveAfterChange(ChangeKind::Marks, w_.dataFile(), w_.store());
}
