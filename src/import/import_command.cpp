// "MS-Internet Explorer(TM)からの取込": the Favorites folder into the store.
#include "app/guard.h"
#include "app/prompts.h"
#include "app/tf_main.h"
#include "import/favorites_scan.h"
#include "platform/platform.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QScopeGuard>
#include <QStatusBar>

namespace {

QString countsText(const ImportCounts& counts)
{
    return QString::asprintf("%d件取込み　IE側：ファイル:%d フォルダ:%d", counts.imported, counts.files, counts.folders);
}

}  // namespace

void TF_MAIN::MN_IEClick()
{
    if (!prompts().confirm(QStringLiteral("現在ご利用中(ログオン中)のユーザー様の\r\n\r\n"
                                          "MS-インターネットエクスプローラ(TM)の　お気に入り\r\n\r\n"
                                          "を取り込みますか？\r\n"),
                           true))
        return;
    const QString root = platform::GetSpPath(platform::CSIDL_FAVORITES);
    if (root.isEmpty()) {
        prompts().warning(QStringLiteral("お気に入りフォルダが見つかりません"));
        return;
    }

    ImportCounts counts;
    {
        WaitCursor wait;
        PB->setRange(0, 0);
        PB->setValue(0);
        PB->show();
        const auto hideBar = qScopeGuard([this] { PB->hide(); });

        // The loop does not return to the event loop; the bar and the text
        // are repainted now and then so the user sees them move.
        QElapsedTimer sinceRepaint;
        sinceRepaint.start();
        counts = importFavorites(*TSM, root, InitialColor, [&](int index, const ImportCounts& soFar) {
            if (index == 0)
                PB->setMaximum(soFar.files);
            PB->setValue(index + 1);
            setStatusText(QStringLiteral("取込中．．．") + countsText(soFar));
            if (index == 0 || sinceRepaint.elapsed() >= 50) {
                statusBar()->repaint();
                sinceRepaint.restart();
            }
        });
    }
    PageControl1Change();
    setStatusText(QStringLiteral("終了．．．") + countsText(counts));
}
