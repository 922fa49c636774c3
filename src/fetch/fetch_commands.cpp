// The fetch-all commands of the main window: starting a run with its progress
// dialog, stopping it, the error option and clearing every excluded mark.
#include "fetch/fetch_commands.h"

#include "commands/command_context.h"
#include "commands/guard.h"
#include "commands/prompts.h"
#include "fetch/zen_dialog.h"
#include "fetch/zen_syutoku.h"
#include "list/list_model.h"

#include <QAction>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QProgressBar>
#include <QScopeGuard>
#include <QThread>
#include <QTreeView>

#include <algorithm>

// The workers' calls into the main window.
class WindowZenHost final : public ZenHost {
public:
    explicit WindowZenHost(FetchCommands& commands) : f_(commands) {}

    void ApplyResult(quint64 run, const FetchRow& row, const QString& St_ymd, const QString& TaiSyou) override
    {
        guarded([&] {
            CommandContext& w_ = f_.w_;
            // The row only while the list still holds it (a late result may
            // come after a rebuild); the entry by its FilePath in any case.
            const int r = w_.rows().findRow(row.id, row.index);
            if (r >= 0) {
                w_.rows().setField(r, field::Updated, St_ymd);
                w_.rows().setField(r, field::Excluded, TaiSyou);
                // The selection shows what the current run fetched.
                if (run == f_.ZenRunNo)
                    w_.listView().selectionModel()->select(w_.rows().index(r, 0),
                                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
            }
            const int entry = w_.store().findEntry(row.FilePath);
            if (entry >= 0) {
                w_.store().setField(entry, field::Updated, St_ymd);
                w_.store().setField(entry, field::Excluded, TaiSyou);
            }
        });
    }

    void StepProgress(quint64 run) override
    {
        if (run == f_.ZenRunNo && f_.F_ZENDLG)
            f_.F_ZENDLG->setKensu(f_.F_ZENDLG->Kensu() + 1);
    }

    void WorkerFinished(quint64 run, int startNo) override
    {
        if (run != f_.ZenRunNo)
            return;
        (startNo == 0 ? f_.ZenThreadActive : f_.ZenThreadActive2) = false;
        if (!f_.ZenThreadActive && !f_.ZenThreadActive2 && f_.F_ZENDLG)
            f_.F_ZENDLG->accept();
    }

    void ZenEnd(quint64 threadId) override { f_.WMZenEnd(threadId); }

private:
    FetchCommands& f_;
};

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
    : QObject(parent), ZenWorkers(std::make_shared<WindowZenHost>(*this)), w_(context)
{
    w_.bind(w_.menuItem(QStringLiteral("MN_ZENSYU")), [this](QAction*) { MN_ZENSYUClick(); });
    w_.bind(w_.menuItem(QStringLiteral("MN_ALL_TAIGAI")), [this](QAction*) { MN_ALL_TAIGAIClick(); });
    // A checkable item switches its own check mark when clicked; the option
    // is read when a run starts and saved at closing, so nothing else is done.
    w_.bind(w_.menuItem(QStringLiteral("MN_TAIGAI_ERR")), [](QAction*) {});
}

FetchCommands::~FetchCommands()
{
    ZenWorkers.reset();
}

void FetchCommands::MN_TAIGAI_ERRClick()
{
    w_.menuItem(QStringLiteral("MN_TAIGAI_ERR"))->trigger();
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
    w_.listView().selectionModel()->clearSelection();

    const std::vector<ListRow>& rows = w_.rows().rows();
    Zenken = int(std::count_if(rows.begin(), rows.end(),
                               [](const ListRow& row) { return row.fields[field::Excluded].isEmpty(); }));
    const QString errorMark = w_.menuItem(QStringLiteral("MN_TAIGAI_ERR"))->isChecked() ? QStringLiteral("*") : QString();

    const auto dialog = std::make_unique<TF_ZENDLG>(w_.window(), Zenken, [this] { CMN_THREAD_STOP(); });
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

void FetchCommands::CMN_THREAD_STOP()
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

void FetchCommands::WMZenEnd(quint64 threadId)
{
    // Identifiers never repeat, so a worker of an earlier run matches neither.
    if (ZenThread && ZenThread->ThreadID == threadId)
        ZenThreadActive = false;
    if (ZenThread2 && ZenThread2->ThreadID == threadId)
        ZenThreadActive2 = false;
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
