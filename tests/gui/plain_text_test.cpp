// Titles, addresses and what the user typed are shown as they are, never
// read as markup: a favorite titled "<b>Sale</b> x&lt;y" reads so in the
// status bar, the message boxes and the dialogs.
#include "commands/prompts.h"
#include "edit/tf_ie_err.h"
#include "edit/tf_kaku.h"
#include "edit/title_input.h"
#include "fetch/zen_dialog.h"
#include "support/helper_checks.h"
#include "support/modal_dialog.h"
#include "support/window_fixture.h"
#include "support/dialog_part.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTreeView>
#include <QtTest>

#include <functional>

namespace {

// Holds both a tag and an entity. Read as markup it would appear as a bold "Sale" followed by
// "x<y", so either kind of misreading changes what is seen.
const QString kMarkup = QStringLiteral("<b>Sale</b> x&lt;y");

// The label holds text and shows it as it is, whatever it looks like; a
// screen reader reads it so too.
[[nodiscard]] bool verifyShownAsIs(const QLabel* label, const QString& text)
{
    VERIFY2_OR_FALSE(label, qPrintable(QStringLiteral("no label for ") + text));
    COMPARE_OR_FALSE(label->text(), text);
    // text() returns the string as it was set whatever the format, so the format is checked by
    // itself. Qt::AutoText is not enough, since it lets Qt guess from the content.
    VERIFY2_OR_FALSE(label->textFormat() == Qt::PlainText,
                     qPrintable(label->objectName() + QStringLiteral(" reads its text as markup")));
    // The cast is needed because queryAccessibleInterface takes a non-const object; the label is
    // only read.
    COMPARE_OR_FALSE(QAccessible::queryAccessibleInterface(const_cast<QLabel*>(label))->text(QAccessible::Name), text);
    return true;
}

// Searches children at any depth and gives the first match, or null if no label contains part.
const QLabel* labelHolding(const QWidget* parent, const QString& part)
{
    for (const QLabel* label : parent->findChildren<QLabel*>())
        if (label->text().contains(part))
            return label;
    return nullptr;
}

}  // namespace

class PlainTextTest : public QObject, private WindowFixture {
    Q_OBJECT

private slots:
    void init() { openFolder(); }

    void cleanup()
    {
        const QStringList problems = closeFolder();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    void statusBarShowsTitlesAndSearchesAsTheyAre()
    {
        QVERIFY(openWindow({makeEntry(kMarkup, QStringLiteral("/f/1.url"))}));
        const QLabel* status = w->findChild<QLabel*>(QStringLiteral("StatusBar1"));
        // The row's rectangle is reliable for the click only once the window is shown and laid
        // out.
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        const QRect row = w->listView().visualRect(w->rows().index(0, 0));
        QTest::mouseClick(w->listView().viewport(), Qt::LeftButton, {}, row.center());
        // Waits for the text, as the status bar may follow the click only after further events.
        QTRY_COMPARE(status->text(), kMarkup);
        QVERIFY(verifyShownAsIs(status, kMarkup));

        // The typed search is markup too and matches no title, so it comes back inside the message
        // that nothing was found.
        w->searchBox().setEditText(QStringLiteral("<i>"));
        QTest::keyClick(w->searchBox().lineEdit(), Qt::Key_Return);
        QVERIFY(verifyShownAsIs(status, QStringLiteral("タイトルに　<i>　が含まれる項目はありませんでした")));
    }

    void messageBoxesShowTheirTextAsIs()
    {
        // The real boxes, not the test's script: each is looked at and closed.
        setPrompts(nullptr);
        const QString text = QStringLiteral("アドレスではないので開けません: ") + kMarkup;
        // One call for each kind of box, so that all five go through the same check.
        const std::function<void()> asks[] = {
            [&] { prompts().warning(text); },
            [&] { prompts().error(text); },
            [&] { prompts().information(text); },
            [&] { prompts().confirm(text, false); },
            [&] { prompts().warningOkCancel(text); },
        };
        for (const auto& ask : asks) {
            // Set afresh for each box to values that fail, so a box without a matching label
            // cannot pass on the result of the one before.
            Qt::TextFormat format = Qt::AutoText;
            QString shown;
            const auto answer = ModalAnswer::on<QMessageBox>([&](QMessageBox* box) {
                if (const QLabel* label = labelHolding(box, kMarkup)) {
                    format = label->textFormat();
                    shown = label->text();
                }
                // The call in ask() returns only when its box is closed.
                box->reject();
            });
            ask();
            QVERIFY(answer->done());
            QCOMPARE(shown, text);
            QCOMPARE(format, Qt::PlainText);
        }
        // Puts the script back before cleanup closes the window and asks for prompt problems.
        setPrompts(script.get());
    }

    void dialogsShowTitlesAsTheyAre()
    {
        TF_KAKU kaku;
        kaku.setDeletionTexts(1, kMarkup);
        // The deletion dialog puts the title in 「」 brackets, and the whole string must remain
        // plain.
        QVERIFY(verifyShownAsIs(part<QLabel>(kaku, "LBL_TITLE"), QStringLiteral("「") + kMarkup + QStringLiteral("」")));

        TF_IE_ERR report;
        report.setTitle(kMarkup);
        QVERIFY(verifyShownAsIs(part<QLabel>(report, "LBL_TITLE"), kMarkup));

        // The prompt of the title box, and the count of the progress dialog.
        TitleInputBox box(QStringLiteral("タイトルの変更"), kMarkup);
        // A line edit has no markup mode, so comparing the text is enough here; the label beside
        // it needs its format checked.
        QCOMPARE(part<QLineEdit>(box, "EDT_TITLE")->text(), kMarkup);
        QCOMPARE(part<QLabel>(box, "LBL_PROMPT")->textFormat(), Qt::PlainText);
        TF_ZENDLG progress(nullptr, 2, [] {});
        progress.setKensu(1);
        // Only the format is compared, because the count contains no title.
        QCOMPARE(part<QLabel>(progress, "LBL_KENSU")->textFormat(), Qt::PlainText);
    }
};

QTEST_MAIN(PlainTextTest)
#include "plain_text_test.moc"
