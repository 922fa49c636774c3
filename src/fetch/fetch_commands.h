#pragma once
// The fetch-all commands: starting a run with its progress dialog, stopping
// it, the error option and clearing every excluded mark. The state of the
// runs lives here.
#include <QObject>
#include <QString>
#include <memory>

class CommandContext;
class TF_ZENDLG;
class ZenHost;
class ZenThreadHandle;

class FetchCommands : public QObject {
    Q_OBJECT
public:
    // Binds MN_ZENSYU, MN_ALL_TAIGAI and MN_TAIGAI_ERR.
    explicit FetchCommands(CommandContext& context, QObject* parent = nullptr);
    // Aborts the requests still waiting and waits for the workers' threads.
    ~FetchCommands() override;

    void MN_ZENSYUClick();
    // Asks both workers of the run to stop, pausing after each request.
    void CMN_THREAD_STOP();
    void MN_TAIGAI_ERRClick();
    void MN_ALL_TAIGAIClick();
    // The end message of a worker (its thread identifier).
    void WMZenEnd(quint64 threadId);

    bool ZenThreadActive = false;
    bool ZenThreadActive2 = false;
    std::shared_ptr<ZenThreadHandle> ZenThread;   // first worker of the last run (rows 0, 2, 4, ...)
    std::shared_ptr<ZenThreadHandle> ZenThread2;  // second worker (rows 1, 3, 5, ...)
    int Zenken = 0;                               // rows with an empty Excluded at the run's start
    // Number of the last run: late reports of an earlier one never touch the
    // running flags, the dialog or the selection.
    quint64 ZenRunNo = 0;
    TF_ZENDLG* F_ZENDLG = nullptr;  // the progress dialog while it is shown
    int ZenStopPauseMs = 1000;      // CMN_THREAD_STOP's pause after each stop request
    QString ZenCaFile;              // certificates trusted instead of the system's (tests)
    // The workers' main-thread side.
    std::shared_ptr<ZenHost> ZenWorkers;

private:
    friend class WindowZenHost;
    CommandContext& w_;
};
