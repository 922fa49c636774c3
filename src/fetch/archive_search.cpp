#include "fetch/archive_search.h"

#include <QProgressDialog>

ArchiveSearch::~ArchiveSearch()
{
    stop();
}

void ArchiveSearch::start(QWidget* owner, const ArchiveSettings& settings, std::vector<ArchiveTarget> targets,
                          std::function<void(const std::vector<ArchiveTarget>&, const ArchiveRunOutcome&)> ended)
{
    if (running())
        return;
    abort_ = false;
    targets_ = std::move(targets);
    outcome_ = {};
    ended_ = std::move(ended);
    auto* progress = new QProgressDialog(QStringLiteral("アーカイブを探しています..."), QStringLiteral("中止"), 0,
                                         int(targets_.size()), owner);
    progress->setObjectName(QStringLiteral("F_ARCHIVE_PROGRESS"));
    progress->setWindowTitle(QStringLiteral("アーカイブを探す"));
    progress->setAccessibleName(progress->windowTitle());
    // The list stays usable meanwhile: open a copy already found, or close.
    progress->setWindowModality(Qt::NonModal);
    progress->setMinimumDuration(0);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setValue(0);
    connect(progress, &QProgressDialog::canceled, this, [this] { abort_ = true; });
    progress->show();
    progress_ = progress;

    worker_ = std::thread([this, settings] {
        ArchiveClient client(settings);
        client.setAbortFlag(&abort_);
        outcome_ = lookUpArchives(
            client, targets_, [this] { return abort_.load(); },
            [this](int done) {
                QMetaObject::invokeMethod(
                    this,
                    [this, done] {
                        if (progress_)
                            progress_->setValue(done);
                    },
                    Qt::QueuedConnection);
            });
        QMetaObject::invokeMethod(
            this, [this] { finish(); }, Qt::QueuedConnection);
    });
}

void ArchiveSearch::stop()
{
    abort_ = true;
    finish();
}

void ArchiveSearch::finish()
{
    // Once per run: the worker's own call after stop() finds nothing to do.
    if (!worker_.joinable())
        return;
    worker_.join();
    if (progress_)
        progress_->deleteLater();
    progress_ = nullptr;
    if (ended_)
        ended_(targets_, outcome_);
    emit finished();
}
