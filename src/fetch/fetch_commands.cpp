// The fetch-all commands of the main window: starting a run with its progress
// dialog, stopping it, the error option and clearing every excluded mark.
#include "fetch/fetch_commands.h"

#include "commands/command_context.h"
#include "commands/guard.h"
#include "commands/prompts.h"
#include "fetch/archive_commands.h"
#include "fetch/dead_links_dialog.h"
#include "list/list_model.h"
#include "platform/app_error.h"
#include "platform/launcher.h"
#include "store/data_file.h"
#include "store/entry_mark.h"
#include "store/text_file.h"
#include "store/tsm.h"
#include "web/moved_addresses.h"

#include <QAction>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QComboBox>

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
      run_([this](const FetchRow& row, const FetchTexts& texts, bool current) { applyResult(row, texts, current); })
{
    selectTimer_.setSingleShot(true);
    selectTimer_.setInterval(100);
    connect(&selectTimer_, &QTimer::timeout, this, [this] { guarded([this] { selectFetchedRows(); }); });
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
    w_.searchBox().setFocus();
    w_.clearSelection();

    const std::vector<ListRow>& rows = w_.rows().rows();
    // The total is what the workers will fetch, so the count ends at it.
    const int counted = int(std::count_if(rows.begin(), rows.end(),
                                          [](const ListRow& row) { return isFetched(row.fields[field::Excluded]); }));
    const QString errorMark = w_.menuItem(QStringLiteral("MN_TAIGAI_ERR"))->isChecked() ? markOn() : QString();
    answers_.clear();
    fetchedRows_.clear();
    run_.start(w_.window(), fetchRowsOf(rows), counted, errorMark);
    selectFetchedRows();
    recordAnswers();
}

void FetchCommands::selectFetchedRows()
{
    selectTimer_.stop();
    if (fetchedRows_.empty())
        return;
    // Where the rows are now (the list may have been refilled since).
    std::vector<int> at;
    at.reserve(fetchedRows_.size());
    for (const auto& [id, hint] : fetchedRows_)
        if (const int r = w_.rows().findRow(id, hint); r >= 0)
            at.push_back(r);
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    // Sorted, the rows go in as one range per run of neighbours, and select
    // merges each run with the ranges it covers, so the selection holds
    // about as many ranges as there are runs.
    w_.selectRows(at);
}

LinkHistory& FetchCommands::linkHistory()
{
    if (!history_) {
        LoadedHistory loaded = loadLinkHistory(w_.files().linkHistoryFile(), QDateTime::currentDateTime());
        history_ = std::move(loaded.history);
        historyWritable_ = loaded.canSave;
        if (!loaded.warning.isEmpty())
            w_.setStatusText(loaded.warning);
    }
    return *history_;
}

void FetchCommands::recordAnswers()
{
    std::vector<RunAnswer> answers;
    answers.swap(answers_);
    if (answers.empty())
        return;
    if (!recordRun(linkHistory(), answers, linkClockNow())) {
        w_.setStatusText(QStringLiteral("どのサイトからも応答がありません (ネットワークの接続を確認して下さい)。履歴には記録しません"));
        return;
    }
    saveLinkHistory();
}

void FetchCommands::saveLinkHistory()
{
    // Addresses no entry has any more leave the history.
    const TSM& store = w_.store();
    QSet<QString> listed;
    listed.reserve(store.entryCount());
    for (int e = 0; e < store.entryCount(); ++e)
        listed.insert(store.field(e, field::Url));
    LinkHistory& history = linkHistory();
    history.keepOnly([&](const QString& address) { return listed.contains(address); });
    if (historyWritable_)
        ::saveLinkHistory(history, w_.files().linkHistoryFile());
}

void FetchCommands::MN_LINKLISTClick()
{
    LinkHistory& history = linkHistory();
    if (history.isEmpty()) {
        prompts().information(QStringLiteral("リンクの履歴がまだありません。先に「全取得」を実行して下さい"));
        return;
    }
    DeadLinksDialog::Actions actions;
    actions.open = [this](const std::vector<DeadLinkRow>& rows) { openSites(rows); };
    actions.select = [this](const std::vector<DeadLinkRow>& rows) { selectInList(rows); };
    actions.changeAddresses = [this](const std::vector<DeadLinkRow>& rows) { return changeMovedAddresses(rows); };
    ArchiveCommands archive(w_, history, [this] { saveLinkHistory(); });
    archive.fill(actions);
    DeadLinksDialog dialog(w_.window(), deadLinkRows(w_.rows().rows(), history), actions);
    archive.attach(&dialog);
    dialog.exec();
}

void FetchCommands::openSites(const std::vector<DeadLinkRow>& rows)
{
    WaitCursor wait;
    QStringList failed;
    for (const DeadLinkRow& row : rows) {
        const QUrl address = platform::siteAddress(row.address);
        if (address.isEmpty() || !platform::launcher().openAddress(address))
            failed << row.address;
    }
    if (!failed.isEmpty())
        throw AppError(QStringLiteral("開くことができませんでした: ") + failed.join(QStringLiteral(", ")));
}

void FetchCommands::selectInList(const std::vector<DeadLinkRow>& rows)
{
    std::vector<int> found;
    for (const DeadLinkRow& row : rows) {
        const int r = w_.rows().findRow(row.rowId, row.listRow);
        if (r >= 0)
            found.push_back(r);
    }
    w_.clearSelection();
    w_.selectRows(found);
    if (!found.empty()) {
        w_.setCurrentRow(found.front());
        w_.scrollToRow(found.front(), CommandContext::RowPlace::Visible);
    }
}

std::vector<DeadLinkRow> FetchCommands::changeMovedAddresses(const std::vector<DeadLinkRow>& rows)
{
    std::vector<AddressChange> changes;
    QHash<int, int> rowOfEntry;
    QStringList lines;
    TSM& store = w_.store();
    for (const DeadLinkRow& row : rows) {
        if (row.latest.lane != Lane::Moved)
            continue;
        const int r = w_.rows().findRow(row.rowId, row.listRow);
        const int entry = r < 0 ? -1 : store.findEntry(w_.rows().row(r).fields[field::FilePath]);
        if (entry < 0)
            continue;
        changes.push_back({entry, row.address, row.latest.newAddress});
        rowOfEntry.insert(entry, r);
        lines << row.address + QStringLiteral(" → ") + row.latest.newAddress;
    }
    if (!changes.empty() &&
        prompts().confirm(QStringLiteral("次のお気に入りのアドレスを移転先に変更しますか？\r\n\r\n") +
                          lines.join(QStringLiteral("\r\n")))) {
        const ChangeOutcome outcome = ::changeAddresses(store, changes);
        if (!outcome.changed.empty()) {
            // As after a title change: the data file at once.
            w_.dataFile().save(store);
            for (const AddressChange& change : outcome.changed)
                w_.rows().setField(rowOfEntry.value(change.entry), field::Url, change.newAddress);
        }
        if (!outcome.failures.isEmpty())
            prompts().error(QStringLiteral("次のショートカットを書き換えられませんでした\r\n\r\n") +
                            outcome.failures.join(QStringLiteral("\r\n")));
    }
    return deadLinkRows(w_.rows().rows(), linkHistory());
}

void FetchCommands::applyResult(const FetchRow& row, const FetchTexts& texts, bool current)
{
    guarded([&] {
        // The row only while the list still holds it (a late result may
        // come after a rebuild); the entry by its FilePath in any case.
        const int r = w_.rows().findRow(row.id, row.index);
        if (r >= 0) {
            w_.rows().setField(r, field::Updated, texts.updated);
            w_.rows().setField(r, field::Excluded, texts.excluded);
            // The selection shows what the current run fetched.
            if (current) {
                fetchedRows_.emplace_back(row.id, r);
                if (!selectTimer_.isActive())
                    selectTimer_.start();
            }
        }
        const int entry = w_.store().findEntry(row.FilePath);
        if (entry >= 0) {
            w_.store().setField(entry, field::Updated, texts.updated);
            w_.store().setField(entry, field::Excluded, texts.excluded);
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
        const int entry = w_.store().findEntry(w_.rows().row(r).fields[field::FilePath]);
        if (entry < 0)
            continue;
        w_.store().setField(entry, field::Excluded, QString());
        w_.rows().setField(r, field::Excluded, QString());
    }
}
