#pragma once
// The fetch-all commands: starting a run with its progress dialog, stopping
// it, the error option, clearing every excluded mark and the dead-links list.
// This class binds the menu items and writes each result; the selection of
// fetched rows, the link history and the list's actions are classes of
// their own.
#include "fetch/dead_link_commands.h"
#include "fetch/dead_links.h"
#include "fetch/fetch_run.h"
#include "fetch/fetched_selection_commands.h"
#include "web/history_keeper.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <vector>

class CommandContext;
class TSM;
struct StoreNotice;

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

    ~FetchCommands() override;

private:
    // Writes one result into its entry, as one change.
    void applyResult(const FetchRow& row, const FetchTexts& texts, bool current);
    // The entry a result belongs to, or -1.
    int entryOfResult(const FetchRow& row) const;
    // From the first run on, the store's notices tell which entries went
    // while workers may still bring results for them.
    void listenToStore();
    void storeChanged(const StoreNotice& notice);

    CommandContext& w_;
    HistoryKeeper history_;
    DeadLinkCommands deadLinks_;
    std::vector<RunAnswer> answers_;  // of the run in progress
    FetchedSelection fetched_;
    TSM* listened_ = nullptr;
    int listener_ = -1;
    // Entries removed while a worker of some run was alive.
    QSet<EntryId> removedDuringRun_;
    // Last, so that it goes first: its workers' queued calls reach w_.
    FetchRun run_;
};
