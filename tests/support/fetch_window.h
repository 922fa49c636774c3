#pragma once
// Helpers for fetch-all window tests: entries that point at test servers, and
// a run driven through the real menu item and progress dialog.
#include "app/tf_main.h"
#include "fetch/fetch_commands.h"
#include "fetch/zen_dialog.h"
#include "support/test_files.h"
#include "support/dialog_part.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>

// Local time for the date texts: JST, without daylight saving.
inline void useJapanTime()
{
    setenv("TZ", "JST-9", 1);
    tzset();
}

inline Entry siteEntry(const QString& path, const std::string& url, const QString& excluded = {},
                       const QString& weekday = {})
{
    Entry e = makeEntry(path.section(QLatin1Char('/'), -1), path, weekday);
    e[field::Url] = QString::fromStdString(url);
    e[field::Updated] = QStringLiteral("2001/01/01 00:00");
    e[field::Excluded] = excluded;
    return e;
}

// What the progress dialog showed.
struct RunSeen {
    bool shown = false;
    int barMaximum = -1;
    QString countAtEnd;  // LBL_KENSU when the modal display ended
    int barAtEnd = -1;
    int kensuAtEnd = -1;
    // A check inside during failed; the caller's QVERIFY(!seen.failedDuring)
    // stops the test there rather than after the run.
    bool failedDuring = false;
};

// Starts a run from the menu item; the confirmation must be in the test's
// script. during(dialog) runs inside the modal display. A run still open
// after timeoutMs is cancelled, so a broken run fails the test (the
// unexpected "強制終了しました") instead of hanging it.
inline RunSeen runFetch(TF_MAIN& w, const std::function<void(TF_ZENDLG*)>& during = {}, int timeoutMs = 20000)
{
    const auto seen = std::make_shared<RunSeen>();
    QTimer::singleShot(0, &w, [&w, seen, during, timeoutMs] {
        TF_ZENDLG* dialog = w.fetchCommands().lastRun().dialog();
        if (!dialog || seen->shown)
            return;
        seen->shown = true;
        seen->barMaximum = part<QProgressBar>(*dialog, "PB")->maximum();
        QObject::connect(dialog, &QDialog::finished, dialog, [seen, dialog] {
            seen->countAtEnd = part<QLabel>(*dialog, "LBL_KENSU")->text();
            seen->barAtEnd = part<QProgressBar>(*dialog, "PB")->value();
            seen->kensuAtEnd = dialog->Kensu();
        });
        QTimer::singleShot(timeoutMs, dialog, [dialog] { dialog->reject(); });
        if (during)
            during(dialog);
        if (QTest::currentTestFailed()) {
            seen->failedDuring = true;
            dialog->reject();  // end the run now rather than at the time limit
        }
    });
    w.menuItem(QStringLiteral("MN_ZENSYU"))->trigger();
    return *seen;
}

inline QList<int> selectedRows(TF_MAIN& w)
{
    QList<int> rows;
    for (const QModelIndex& index : w.listView().selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Position of the row showing this FilePath, or -1.
inline int rowOf(TF_MAIN& w, const QString& filePath)
{
    for (int r = 0; r < w.rows().rowCount(); ++r)
        if (w.rows().row(r).fields[field::FilePath] == filePath)
            return r;
    return -1;
}

inline const QString kZensyuQuestion = QStringLiteral(
    "リストに表示されているサイトの更新日時を取得しますか？\r\n\r\n"
    "これにより、リンク切れの有無を確認することができます。\r\n\r\n\r\n"
    "* エラーとなってもサイトは存在する場合があります\r\n\r\n"
    "* 対象外(*印)となったサイトは取得を行いません\r\n\r\n"
    "* サイト数が多い場合は時間がかかる場合があります。時間の短縮をする場合は、例えば"
    "\"あ行\"のみを表示して取得して下さい");
