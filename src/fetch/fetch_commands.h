#pragma once
// The fetch-all commands: starting a run with its progress dialog, stopping
// it, the error option and clearing every excluded mark.
#include "fetch/dead_links.h"
#include "fetch/fetch_run.h"
#include "web/link_history.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>
#include <utility>
#include <vector>

class CommandContext;

class FetchCommands : public QObject {
    Q_OBJECT
public:
    // Binds MN_ZENSYU, MN_LINKLIST, MN_ALL_TAIGAI and MN_TAIGAI_ERR.
    explicit FetchCommands(CommandContext& context, QObject* parent = nullptr);

    void MN_ZENSYUClick();
    void MN_ALL_TAIGAIClick();
    // "リンク切れの一覧...": the dialog of the listed rows not alive.
    void MN_LINKLISTClick();

    // The link history, read on first use (never at start-up).
    LinkHistory& linkHistory();

    // The last run as it stands, for tests; setRun* change how runs work.
    const FetchRun& lastRun() const { return run_; }
    void setRunStopPauseMs(int ms) { run_.setStopPauseMs(ms); }
    void setRunCaFile(const QString& path) { run_.setCaFile(path); }

private:
    // Writes one result into its row and its entry.
    void applyResult(const FetchRow& row, const FetchTexts& texts, bool current);
    // Selects the rows the current run fetched so far. A selection grown one
    // row at a time keeps a range per row, which every later select and
    // every paint of the list walks: the rows are selected a few times a
    // second as the fewest ranges, while the workers wait for none of it.
    void selectFetchedRows();
    // Puts the answers of the run just ended into the history and saves it.
    void recordAnswers();
    void openSites(const std::vector<DeadLinkRow>& rows);
    void selectInList(const std::vector<DeadLinkRow>& rows);
    // Changes the addresses of the moved rows the user confirms; the rows
    // left for the dialog.
    std::vector<DeadLinkRow> changeMovedAddresses(const std::vector<DeadLinkRow>& rows);
    void saveLinkHistory();

    CommandContext& w_;
    std::optional<LinkHistory> history_;
    bool historyWritable_ = true;
    std::vector<RunAnswer> answers_;  // of the run in progress
    // The rows the current run fetched: each row's id and where it was.
    std::vector<std::pair<quint64, int>> fetchedRows_;
    QTimer selectTimer_;
    // Last, so that it goes first: its workers' queued calls reach w_.
    FetchRun run_;
};
