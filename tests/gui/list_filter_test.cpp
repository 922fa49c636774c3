// The list through the kana tabs and the weekday selector, and its status texts.
#include "app/tf_main.h"
#include "support/scripted_prompts.h"
#include "support/test_files.h"
#include "widgets/radio_group.h"
#include "widgets/tab_strip.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

class ListFilterTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir;
    ScriptedPrompts script;
    std::unique_ptr<TF_MAIN> w;

    QStringList shownTitles() const
    {
        QStringList titles;
        for (const ListRow& row : w->ListRows->rows())
            titles << row.fields[field::Title];
        return titles;
    }
    void clickTab(int index) { QTest::mouseClick(w->PageControl1->tab(index), Qt::LeftButton); }
    void clickWeekday(int index)
    {
        QTest::mouseClick(w->RDO_YOUBI->findChildren<QRadioButton*>()[index], Qt::LeftButton);
    }
    QPoint rowCentre(int row) const
    {
        return w->ListView1->visualRect(w->ListRows->index(row, 0)).center();
    }

private slots:
    void init()
    {
        writeStore(dir.path(), {
                                   makeEntry(QStringLiteral("ニュース"), QStringLiteral("/f/1.url"), QStringLiteral("日")),
                                   makeEntry(QStringLiteral("Google"), QStringLiteral("/f/2.url"), {}, QStringLiteral("*")),
                                   makeEntry(QString(), QStringLiteral("/f/3.url"), QStringLiteral("月")),
                                   makeEntry(QStringLiteral("あさひ"), QStringLiteral("/f/4.url"), QStringLiteral("日"), QStringLiteral("*")),
                                   makeEntry(QStringLiteral("\x01" "ctl"), QStringLiteral("/f/5.url")),
                               });
        w = std::make_unique<TF_MAIN>(dir.path());
        QVERIFY(w->FormCreate());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }

    void cleanup()
    {
        w.reset();
        QVERIFY2(script.problems().isEmpty(), qPrintable(script.problems().join(QLatin1Char('\n'))));
    }

    void tabsAndWeekdaysFilterTheRows()
    {
        QCOMPARE(shownTitles().size(), 5);
        QCOMPARE(w->statusText(), QStringLiteral(" 5件"));

        clickTab(11);  // rows come sorted by title
        QCOMPARE(shownTitles(), QStringList({"", "Google"}));
        QCOMPARE(w->statusText(), QStringLiteral(" 2件"));

        clickTab(12);
        QCOMPARE(shownTitles(), QStringList({"Google", "あさひ"}));
        clickWeekday(1);  // 日
        QCOMPARE(shownTitles(), QStringList({"あさひ"}));
        QCOMPARE(w->statusText(), QStringLiteral(" 1件"));

        clickTab(0);
        QCOMPARE(shownTitles(), QStringList({"あさひ", "ニュース"}));
        clickTab(3);
        QCOMPARE(shownTitles(), QStringList());
        QCOMPARE(w->statusText(), QStringLiteral(" 0件"));
        clickWeekday(0);
        clickTab(5);
        QCOMPARE(shownTitles(), QStringList({"ニュース"}));
        QCOMPARE(w->PageControl1->currentIndex(), 5);
    }

    void rebuildClearsTheSelectionAndCountsAllDigits()
    {
        for (int i = 0; i < 120; ++i)
            w->TSM->appendEntry(makeEntry(QStringLiteral("x%1").arg(i), QStringLiteral("/g/%1.url").arg(i)));
        w->ListView1->selectAll();
        w->PageControl1Change();
        QCOMPARE(w->statusText(), QStringLiteral("125件"));
        QVERIFY(!w->ListView1->selectionModel()->hasSelection());
    }

    void clickShowsTheSelection()
    {
        QTest::mouseClick(w->ListView1->viewport(), Qt::LeftButton, {}, rowCentre(3));
        QTRY_COMPARE(w->statusText(), QStringLiteral("あさひ"));  // rows sorted: "", ctl, Google, あさひ, ニュース

        QTest::mouseClick(w->ListView1->viewport(), Qt::LeftButton, Qt::ShiftModifier, rowCentre(1));
        QTRY_COMPARE(w->statusText(), QStringLiteral(" 3件を選択"));

        const QPoint below(5, w->ListView1->viewport()->height() - 3);
        QTest::mouseClick(w->ListView1->viewport(), Qt::LeftButton, {}, below);
        QTRY_COMPARE(w->statusText(), QStringLiteral(" 0件を選択"));
    }

    void controlsCarryTheirNamesForScreenReaders()
    {
        QAccessibleInterface* group = QAccessible::queryAccessibleInterface(w->RDO_YOUBI);
        QVERIFY(group);
        QCOMPARE(group->text(QAccessible::Name), QStringLiteral("曜日"));
        QCOMPARE(group->role(), QAccessible::Grouping);
        QAccessibleInterface* sunday =
            QAccessible::queryAccessibleInterface(w->RDO_YOUBI->findChildren<QRadioButton*>()[1]);
        QCOMPARE(sunday->text(QAccessible::Name), QStringLiteral("日"));
        QCOMPARE(sunday->role(), QAccessible::RadioButton);

        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(w->ListView1);
        QVERIFY(list && list->tableInterface());
        QCOMPARE(list->tableInterface()->columnCount(), 10);
        QCOMPARE(w->ListRows->headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("更新日時"));
        QVERIFY(list->tableInterface()->cellAt(0, 0));
        QCOMPARE(list->tableInterface()->cellAt(4, 0)->text(QAccessible::Name), QStringLiteral("ニュース"));

        QAccessibleInterface* tab = QAccessible::queryAccessibleInterface(w->PageControl1->tab(11));
        QCOMPARE(tab->text(QAccessible::Name), QStringLiteral("英数記号"));
        QAccessibleInterface* status = QAccessible::queryAccessibleInterface(w->StatusBar1);
        QCOMPARE(status->text(QAccessible::Name), QStringLiteral(" 5件"));
    }

    void columnsHaveCaptionsAndAlignment()
    {
        const QStringList captions = {"タイトル", "ファイルパス", "URL", "色", "更新日時", "曜日", "フォルダ", "対象外", "特別", "予備"};
        for (int c = 0; c < 10; ++c) {
            QCOMPARE(w->ListRows->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), captions[c]);
            const int align = w->ListRows->data(w->ListRows->index(0, c), Qt::TextAlignmentRole).toInt();
            const bool centred = c == 4 || c == 7 || c == 8;
            QCOMPARE(bool(align & Qt::AlignHCenter), centred);
        }
    }
};

QTEST_MAIN(ListFilterTest)
#include "list_filter_test.moc"
