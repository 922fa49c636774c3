#pragma once
// The fetch-all commands: starting a run with its progress dialog, stopping
// it, the error option and clearing every excluded mark.
#include "fetch/fetch_run.h"

#include <QObject>
#include <QString>

class CommandContext;

class FetchCommands : public QObject {
    Q_OBJECT
public:
    // Binds MN_ZENSYU, MN_ALL_TAIGAI and MN_TAIGAI_ERR.
    explicit FetchCommands(CommandContext& context, QObject* parent = nullptr);

    void MN_ZENSYUClick();
    void MN_ALL_TAIGAIClick();

    // The last run as it stands, for tests; setRun* change how runs work.
    const FetchRun& lastRun() const { return run_; }
    void setRunStopPauseMs(int ms) { run_.setStopPauseMs(ms); }
    void setRunCaFile(const QString& path) { run_.setCaFile(path); }

private:
    // Writes one result into its row and its entry.
    void applyResult(const FetchRow& row, const FetchTexts& texts, bool current);

    CommandContext& w_;
    // Last, so that it goes first: its workers' queued calls reach w_.
    FetchRun run_;
};
