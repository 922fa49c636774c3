// The fetch-all commands of the main window: starting a run with its progress
// dialog, stopping it, the error option and clearing every excluded mark.
#include "fetch/fetch_commands.h"

#include "commands/change_applier.h"
#include "commands/change_history.h"
#include "commands/command_context.h"
#include "commands/guard.h"
#include "commands/prompts.h"
#include "fetch/archive_commands.h"
#include "fetch/dead_links_dialog.h"
#include "list/list_model.h"
#include "platform/platform.h"
#include "store/entry_mark.h"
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

FetchCommands::~FetchCommands()
{
    if (listened_)
        listened_->stopListening(listener_);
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
    listenToStore();
    {
        // The whole run is one step.
        const HistoryGroup step(w_.changes().history(), QStringLiteral("全取得"));
        run_.start(w_.dialogParent(), fetchRowsOf(rows), counted, errorMark);
    }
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

void FetchCommands::listenToStore()
{
    if (listened_)
        return;
    listened_ = &w_.store();
    listener_ = listened_->listen([this](const StoreNotice& notice) { storeChanged(notice); });
}

void FetchCommands::storeChanged(const StoreNotice& notice)
{
    // Only a worker still alive can bring a result, and each has delivered
    // all of them before it counts as ended.
    if (notice.replaced || run_.liveWorkers() == 0) {
        removedDuringRun_.clear();
        return;
    }
    for (const EntryId id : notice.removed)
        removedDuringRun_.insert(id);
    for (const EntryId id : notice.inserted)
        removedDuringRun_.remove(id);
}

int FetchCommands::entryOfResult(const FetchRow& row) const
{
    // An entry removed after its row was fetched takes no result, not even
    // through a twin that holds its FilePath.
    if (removedDuringRun_.contains(row.entryId))
        return -1;
    // The row's own entry while it still holds the path; else the entry that
    // does, as after the store was replaced.
    const TSM& store = w_.store();
    const int entry = store.entryActedOn(row.entryId);
    if (entry >= 0 && platform::filePathEquals(store.field(entry, field::FilePath), row.FilePath))
        return entry;
    return store.findEntry(row.FilePath);
}

void FetchCommands::applyResult(const FetchRow& row, const FetchTexts& texts, bool current)
{
    guarded([&] {
        // The selection shows what the current run fetched; it finds the row
        // by its identity, so a row gone since (after a rebuild or a
        // deletion) is not selected.
        if (current)
            fetched_.add(row.id, row.index);
        if (const int entry = entryOfResult(row); entry >= 0) {
            // The rows of the entry show it from the store's notice.
            const EntryId id = w_.store().idAt(entry);
            Change change{ChangeKind::FetchResults, {}, {}};
            change.steps.push_back(
                StoreStep::setFields({{id, field::Updated, texts.updated}, {id, field::Excluded, texts.excluded}}));
            w_.changes().apply(std::move(change));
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
    const TSM& store = w_.store();
    std::vector<FieldEdit> edits;
    for (const ListRow& row : w_.rows().rows()) {
        if (row.fields[field::Excluded].isEmpty())
            continue;
        if (const int entry = store.entryActedOn(row.entryId); entry >= 0)
            edits.push_back({store.idAt(entry), field::Excluded, QString()});
    }
    Change change{ChangeKind::Marks, {}, {}, QStringLiteral("対象外をすべて対象にする")};
    change.steps.push_back(StoreStep::setFields(std::move(edits)));
    w_.changes().apply(std::move(change));
}
