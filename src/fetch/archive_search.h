#pragma once
// An archive look-up run from the window: the look-ups on a worker thread,
// one after another at the archive's pace, with a progress dialog whose
// "中止" stops it, while the window stays usable. The answers go into the
// history on the window's thread when the run ends.
#include "web/archive_run.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

class QProgressDialog;
class QWidget;

class ArchiveSearch : public QObject {
    Q_OBJECT
public:
    explicit ArchiveSearch(QObject* parent = nullptr) : QObject(parent) {}
    // Stops a run in progress and keeps what it found.
    ~ArchiveSearch() override;

    // Looks targets up with settings; the progress is shown over owner.
    // recorded(outcome) runs on this thread once the run has ended, however
    // it ended. Nothing starts while a run is in progress.
    void start(QWidget* owner, const ArchiveSettings& settings, std::vector<ArchiveTarget> targets,
               std::function<void(const std::vector<ArchiveTarget>&, const ArchiveRunOutcome&)> ended);
    bool running() const { return worker_.joinable(); }
    // Stops the run: waits for the worker, then ends it as usual.
    void stop();

signals:
    void finished();

private:
    void finish();

    std::thread worker_;
    std::atomic<bool> abort_{false};
    std::vector<ArchiveTarget> targets_;
    ArchiveRunOutcome outcome_;  // written by the worker, read once it has ended
    std::function<void(const std::vector<ArchiveTarget>&, const ArchiveRunOutcome&)> ended_;
    QPointer<QProgressDialog> progress_;
};
