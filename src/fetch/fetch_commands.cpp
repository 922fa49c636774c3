// The fetch-all commands of the main window: starting a run with its progress
// dialog, stopping it, the error option and clearing every excluded mark.
#include "app/guard.h"
#include "app/prompts.h"
#include "app/tf_main.h"
#include "fetch/zen_dialog.h"
#include "fetch/zen_syutoku.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QProgressBar>
#include <QScopeGuard>
#include <QThread>
#include <QTreeView>

#include <algorithm>

namespace {

// The workers' calls into the main window.
class WindowZenHost final : public ZenHost {
public:
    explicit WindowZenHost(TF_MAIN& window) : w_(window) {}

    void ApplyResult(quint64 run, const FetchRow& row, const QString& St_ymd, const QString& TaiSyou) override
    {
        guarded([&] {
            // The row only while the list still holds it (a late result may
            // come after a rebuild); the entry by its FilePath in any case.
            const int r = w_.ListRows->findRow(row.id, row.index);
            if (r >= 0) {
                w_.ListRows->setField(r, field::Updated, St_ymd);
                w_.ListRows->setField(r, field::Excluded, TaiSyou);
                // The selection shows what the current run fetched.
                if (run == w_.ZenRunNo)
                    w_.ListView1->selectionModel()->select(w_.ListRows->index(r, 0),
                                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
            }
            const int entry = w_.TSM ? w_.TSM->findEntry(row.FilePath) : -1;
            if (entry >= 0) {
                w_.TSM->setField(entry, field::Updated, St_ymd);
                w_.TSM->setField(entry, field::Excluded, TaiSyou);
            }
        });
    }

    void StepProgress(quint64 run) override
    {
        if (run == w_.ZenRunNo && w_.F_ZENDLG)
            w_.F_ZENDLG->setKensu(w_.F_ZENDLG->Kensu() + 1);
    }

    void WorkerFinished(quint64 run, int startNo) override
    {
        if (run != w_.ZenRunNo)
            return;
        (startNo == 0 ? w_.ZenThreadActive : w_.ZenThreadActive2) = false;
        if (!w_.ZenThreadActive && !w_.ZenThreadActive2 && w_.F_ZENDLG)
            w_.F_ZENDLG->accept();
    }

    void ZenEnd(quint64 threadId) override { w_.WMZenEnd(threadId); }

private:
    TF_MAIN& w_;
};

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

void TF_MAIN::bindFetchCommands()
{
    ZenWorkers = std::make_shared<WindowZenHost>(*this);
    bindHandler(MN_ZENSYU, [this](QAction*) { MN_ZENSYUClick(); });
    bindHandler(MN_ALL_TAIGAI, [this](QAction*) { MN_ALL_TAIGAIClick(); });
    // A checkable item switches its own check mark when clicked; the option
    // is read when a run starts and saved at closing, so nothing else is done.
    bindHandler(MN_TAIGAI_ERR, [](QAction*) {});
}

void TF_MAIN::MN_TAIGAI_ERRClick()
{
    MN_TAIGAI_ERR->trigger();
}

void TF_MAIN::MN_ZENSYUClick()
{
    if (ListRows->rowCount() == 0) {
        prompts().warning(QStringLiteral("取得できる項目がありません"));
        return;
    }
    if (!prompts().confirm(zensyuQuestion()))
        return;
    CBO_SEEK->setFocus();
    ListView1->selectionModel()->clearSelection();

    const std::vector<ListRow>& rows = ListRows->rows();
    Zenken = int(std::count_if(rows.begin(), rows.end(),
                               [](const ListRow& row) { return row.fields[field::Excluded].isEmpty(); }));
    const QString errorMark = MN_TAIGAI_ERR->isChecked() ? QStringLiteral("*") : QString();

    const auto dialog = std::make_unique<TF_ZENDLG>(this);
    dialog->PB->setRange(0, Zenken);
    dialog->PB->setValue(0);
    F_ZENDLG = dialog.get();
    const auto forgetDialog = qScopeGuard([this] { F_ZENDLG = nullptr; });

    // The workers' reports are queued to this thread, so none is handled
    // before both workers exist and both flags are set.
    const ZenRun run{ZenWorkers.get(), ++ZenRunNo, fetchRowsOf(rows), ZenCaFile};
    const int itemCnt = int(rows.size());
    ZenThread = TZenSyutoku::CreateOri(run, 0, itemCnt, errorMark);
    ZenThreadActive = true;
    ZenThread2 = TZenSyutoku::CreateOri(run, 1, itemCnt, errorMark);
    ZenThreadActive2 = true;

    dialog->exec();
}

void TF_MAIN::CMN_THREAD_STOP()
{
    // The pauses block this thread on purpose: the workers' calls into it
    // wait meanwhile, and run once the user's message box is up.
    if (ZenThread && ZenThreadActive) {
        ZenThread->Terminate();
        ZenThreadActive = false;
        QThread::msleep(ZenStopPauseMs);
    }
    if (ZenThread2 && ZenThreadActive2) {
        ZenThread2->Terminate();
        ZenThreadActive2 = false;
        QThread::msleep(ZenStopPauseMs);
    }
}

void TF_MAIN::WMZenEnd(quint64 threadId)
{
    // Identifiers never repeat, so a worker of an earlier run matches neither.
    if (ZenThread && ZenThread->ThreadID == threadId)
        ZenThreadActive = false;
    if (ZenThread2 && ZenThread2->ThreadID == threadId)
        ZenThreadActive2 = false;
}

void TF_MAIN::MN_ALL_TAIGAIClick()
{
    if (!prompts().confirm(
            QStringLiteral("対象外欄の * を外してリストのすべてのサイトを\r\n\r\n全取得の対象にしますか？")))
        return;
    WaitCursor wait;
    // The rows shown only; a row whose entry is gone keeps its mark.
    for (int r = 0; r < ListRows->rowCount(); ++r) {
        if (ListRows->row(r).fields[field::Excluded].isEmpty())
            continue;
        const int entry = TSM->findEntry(ListRows->row(r).fields[field::FilePath]);
        if (entry < 0)
            continue;
        TSM->setField(entry, field::Excluded, QString());
        ListRows->setField(r, field::Excluded, QString());
    }
}
