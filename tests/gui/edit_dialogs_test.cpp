// The dialogs of entry deletion, folder move and folder deletion, headless.
#include "widgets/dialog_parts.h"
#include "edit/folder_browser.h"
#include "edit/tf_fol.h"
#include "edit/tf_ie_err.h"
#include "edit/tf_kaku.h"
#include "edit/title_input.h"
#include "support/helper_checks.h"
#include "support/model_checks.h"
#include "support/scripted_prompts.h"
#include "support/standalone_changes.h"
#include "support/dialog_part.h"
#include "widgets/radio_group.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Drives the dialogs that confirm a deletion, report a failed one, delete folders, pick a folder
// and take a title, using synthetic keys and clicks, and checks captions, focus, results and
// effects on disk. One temporary folder serves the whole run, and a test that needs a folder tree
// rebuilds it first because the previous test leaves its own behind. Message boxes are answered
// through ScriptedPrompts, so an expectation has to be queued before the action that raises the
// box. Dialogs that block inside a static call are answered by a NextModal, which must likewise
// exist before the call.
const QString kSpace = QString(QChar(0x3000));
// Wording expected by both folder deletion tests, one answering No and one Yes. The line breaks
// are CR LF pairs, and the indent before すべて and the gaps after 注意！！ are ideographic spaces, so an
// editor that normalizes whitespace would break the match.
const QString kFolderQuestion = QStringLiteral(
    "選択したフォルダおよびフォルダ内のお気に入りを\r\n\r\n　すべて削除しますか？\r\n\r\n\r\n"
    "注意！！　ごみ箱へ移動されます\r\n注意！！　そのフォルダ内のすべてのファイル・サブフォルダも削除されます");
// Expected when OK is pressed in TF_KAKU while CHK_IE is ticked; an unticked box or the cancel
// button must not raise it.
const QString kIeWarning = QStringLiteral(
    "ご注意！インターネットエクスプローラ(IE)側のお気に入りでも削除されます。\r\n\r\n"
    "ＩＥ側で削除しない場合は、キャンセルしチェック(レ点)をはずして下さい");

// Answers the modal dialog that the next call opens, once its event loop
// runs. action runs only on a dialog of kind T and records what it saw; any
// other modal dialog is closed unanswered so that the call returns. The test
// body checks answered() and the records after the call, where a failure
// stops the test.
template <class T>
class NextModal {
public:
    // Construct this right before the blocking call and keep it alive until the call returns,
    // since the lambda uses this object's members. It serves one dialog; a second call needs a
    // second NextModal.
    explicit NextModal(std::function<void(T&)> action)
    {
        // The zero timeout only queues the lambda. It runs in the first event loop to start
        // afterwards, which is the dialog's own, so by then the dialog is the active modal widget.
        QTimer::singleShot(0, &context_, [this, action = std::move(action)] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* dialog = qobject_cast<T*>(modal)) {
                // Set before the action, so answered() means that the expected dialog appeared,
                // whatever the action then finds in it.
                answered_ = true;
                action(*dialog);
            } else if (auto* other = qobject_cast<QDialog*>(modal)) {
                // answered_ stays false on this path, so a dialog of the wrong kind shows up as a
                // failed check after the call instead of a test that hangs.
                other->reject();
            }
        });
    }

    bool answered() const { return answered_; }

private:
    QObject context_;  // ends the wait when the test is done with it
    bool answered_ = false;
};

// Creates the file and its parent folders, overwriting a file of that name. It returns bool
// because a failed check here can leave this helper alone; callers must pass the result to QVERIFY
// or VERIFY_OR_FALSE to stop the test too.
[[nodiscard]] bool writeFile(const QString& path, const QByteArray& bytes = "x")
{
    // The result needs no check of its own: without the parent folder the open below fails.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    VERIFY_OR_FALSE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return true;
}

// A radio button reacts to clicks on its circle and its text only.
QPoint onIndicator(const QWidget* radio)
{
    // Six pixels from the left edge at half height lands on the circle. A mouseClick without a
    // position aims at the widget's centre, which can lie to the right of a short text and so
    // miss.
    return QPoint(6, radio->height() / 2);
}

// Collects the visible lines through the dialog's public accessors. A line is the folder's path
// below the root, an ideographic space and the number of favorites, as in "Links/Tools", kSpace,
// "1".
QStringList linesOf(const TF_FOL& dialog)
{
    QStringList lines;
    for (int i = 0; i < dialog.lineCount(); ++i)
        lines << dialog.lineText(i);
    return lines;
}

}  // namespace

// QtTest runs the private slots in order of declaration, with initTestCase first and
// cleanupTestCase last; a slot ending in _data supplies the rows for the slot it is named after.
// The members are shared by all of them, while dialogs and scripts are local to each test, so that
// only the disk and the environment carry over.
class EditDialogsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir;
    // Set in initTestCase and used without a trailing slash, since the tests append "/name" to it
    // and compare the result with paths the dialogs return.
    QString root;
    QByteArray savedHome;
    QByteArray savedDataHome;
    // Kept apart from savedDataHome because qgetenv gives an empty array both for a variable that
    // is unset and for one that is set but empty.
    bool hadDataHome = false;

    // Favorites: Links (2 files, a hidden one), Links/Tools (1), Empty,
    // .secret (1), and a file of its own.
    [[nodiscard]] bool makeTree()
    {
        // Clears whatever the previous test left, hidden entries included. A stray folder would
        // add a line to TF_FOL and upset the expected count of four.
        QDir(root).removeRecursively();
        VERIFY_OR_FALSE(writeFile(root + QStringLiteral("/r.url")));
        VERIFY_OR_FALSE(writeFile(root + QStringLiteral("/Links/a.url")));
        VERIFY_OR_FALSE(writeFile(root + QStringLiteral("/Links/b.url")));
        // The line for Links is expected to show 2, so this hidden file must not be counted. A
        // hidden folder such as .secret is listed nevertheless.
        VERIFY_OR_FALSE(writeFile(root + QStringLiteral("/Links/.hidden.url")));
        VERIFY_OR_FALSE(writeFile(root + QStringLiteral("/Links/Tools/t.url")));
        VERIFY_OR_FALSE(QDir().mkpath(root + QStringLiteral("/Empty")));
        VERIFY_OR_FALSE(writeFile(root + QStringLiteral("/.secret/s.url")));
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // Only the path is fixed here; the folder itself appears when a test builds its tree.
        root = dir.filePath(QStringLiteral("Favorites"));
        // The folder deletion's trash lies in the temporary folder.
        savedHome = qgetenv("HOME");
        // Both variables are saved before either is overwritten, for cleanupTestCase to put back.
        savedDataHome = qgetenv("XDG_DATA_HOME");
        hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("home"))));
        // QDir::homePath() follows HOME, so from here on the default favorites folder would be
        // home/Favorites inside the temporary folder. That one is not created, and
        // openFolderDeletionChecksFirst relies on it being absent.
        qputenv("HOME", QFile::encodeName(dir.filePath(QStringLiteral("home"))));
        // The folder need not exist yet. Deleted folders are later looked for in data/Trash/files.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    }
    void cleanupTestCase()
    {
        qputenv("HOME", savedHome);
        // A variable that was not set before is removed again rather than left present and empty.
        if (hadDataHome)
            qputenv("XDG_DATA_HOME", savedDataHome);
        else
            qunsetenv("XDG_DATA_HOME");
    }

    void kakuTextsAndCaptions_data()
    {
        // The column names and types must agree with the QFETCH lines of kakuTextsAndCaptions,
        // which looks them up at run time.
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");
        // 20 + 22 = 42 characters, two over the limit. The expected left(40) keeps all 20 wide
        // characters and 20 of the narrow ones, so the cut counts characters, not bytes or display
        // columns.
        const QString fortyTwo = QString(20, QChar(0x30A2)) + QString(22, u'b');  // ア… then b…
        QTest::newRow("one row") << 1 << QStringLiteral("ニュース") << QStringLiteral("「ニュース」");
        QTest::newRow("long title cut at 40")
            << 1 << fortyTwo << QStringLiteral("「") + fortyTwo.left(40) + QStringLiteral("」");
        // With more than one row selected the title passed in plays no part, and the fixed phrase
        // appears without the quotation brackets.
        QTest::newRow("several rows") << 3 << QStringLiteral("ニュース") << QStringLiteral("選択しているすべての項目");
    }
    void kakuTextsAndCaptions()
    {
        QFETCH(int, selected);
        QFETCH(QString, title);
        QFETCH(QString, shown);
        TF_KAKU kaku;
        // The window has a general title until setDeletionTexts replaces it with the one for
        // deletions.
        QCOMPARE(kaku.windowTitle(), QStringLiteral("確認画面"));
        kaku.setDeletionTexts(selected, title);
        QCOMPARE(kaku.windowTitle(), QStringLiteral("削除の確認画面"));
        QCOMPARE(kaku.size(), QSize(322, 193));
        // Pairs each control with its expected caption so that one loop can check the visible text
        // and the accessible name together. LBL_NAI2 is expected to be empty in both.
        const std::pair<QWidget*, QString> captions[] = {
            {part<QLabel>(kaku, "LBL_TITLE"), shown},
            {part<QLabel>(kaku, "LBL_TITLE2"), QStringLiteral("を　削除　しますか？")},
            {part<QCheckBox>(kaku, "CHK_IE"), QStringLiteral("インターネットエクスプローラ(TM)側の")},
            {part<QLabel>(kaku, "Label3"), QStringLiteral("”お気に入り”も同時に")},
            {part<QLabel>(kaku, "LBL_NAI"), QStringLiteral("削除する")},
            {part<QLabel>(kaku, "LBL_NAI2"), QString()},
            {part<QPushButton>(kaku, "OKBtn"), QStringLiteral("OK")},
            {part<QPushButton>(kaku, "CancelBtn"), QStringLiteral("キャンセル")},
        };
        for (const auto& [control, text] : captions) {
            // QLabel and QAbstractButton share no text() in a common base, so the cast picks the
            // right one. Each control in the table is one or the other; a control of another kind
            // added there would give a null pointer in the second branch.
            const QString shownText = qobject_cast<QLabel*>(control) ? qobject_cast<QLabel*>(control)->text()
                                                                     : qobject_cast<QAbstractButton*>(control)->text();
            QCOMPARE(shownText, text);
            QCOMPARE(control->accessibleName(), text);
        }
        QVERIFY(!part<QCheckBox>(kaku, "CHK_IE")->isChecked());
        QVERIFY(!kaku.deleteFiles());
        // On screen this sentence is split over Label3 and LBL_NAI; the description joins the two
        // so that a screen reader gets it whole from the check box.
        QCOMPARE(part<QCheckBox>(kaku, "CHK_IE")->accessibleDescription(), QStringLiteral("”お気に入り”も同時に削除する"));
        // Likewise the dialog's description joins LBL_TITLE and LBL_TITLE2 into the full question,
        // using the title as shown, already cut.
        QCOMPARE(kaku.accessibleDescription(), shown + QStringLiteral("を　削除　しますか？"));
        // LBL_NAI follows Label3 on its line without covering it.
        QCOMPARE(part<QLabel>(kaku, "LBL_NAI")->y(), part<QLabel>(kaku, "Label3")->y());
        // right() is the last pixel column inside Label3, so a strictly greater x means that the
        // two do not overlap.
        QVERIFY(part<QLabel>(kaku, "LBL_NAI")->x() > part<QLabel>(kaku, "Label3")->geometry().right());
    }

    void kakuFocusTabOrderAndKeys()
    {
        TF_KAKU kaku;
        kaku.setDeletionTexts(1, QStringLiteral("t"));
        kaku.show();
        // Focus is settled only once the window is active, so the focus checks below have to wait
        // for it.
        QVERIFY(QTest::qWaitForWindowActive(&kaku));
        // Focus starts on OK although the check box stands above it in the question, and Tab
        // reaches the check box last.
        QCOMPARE(QApplication::focusWidget(), part<QPushButton>(kaku, "OKBtn"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), part<QPushButton>(kaku, "CancelBtn"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), part<QCheckBox>(kaku, "CHK_IE"));
        // Enter on the check box presses no button.
        QTest::keyClick(part<QCheckBox>(kaku, "CHK_IE"), Qt::Key_Return);
        // Had Return triggered the default button, the dialog would have closed here as accepted.
        QVERIFY(kaku.isVisible());
        QTest::keyClick(part<QCheckBox>(kaku, "CHK_IE"), Qt::Key_Escape);
        QVERIFY(!kaku.isVisible());
        QCOMPARE(kaku.result(), int(QDialog::Rejected));
    }

    void kakuWarningCancelKeepsTheDialogOpen()
    {
        ScriptedPrompts script;
        TF_KAKU kaku;
        kaku.setDeletionTexts(1, QStringLiteral("t"));
        // open() shows the dialog modally but returns at once, which lets the test body do the
        // clicking. A blocking call would need a NextModal instead.
        kaku.open();
        QVERIFY(QTest::qWaitForWindowExposed(&kaku));

        part<QCheckBox>(kaku, "CHK_IE")->setChecked(true);
        // The last argument is the scripted answer: false stands for Cancel in the warning. That
        // answer must lead back to the dialog and not close it.
        script.expect(ScriptedPrompts::WarningOkCancel, kIeWarning, false);
        QTest::mouseClick(part<QPushButton>(kaku, "OKBtn"), Qt::LeftButton);
        VERIFY_NO_PROMPT_PROBLEMS(script.problems());
        QVERIFY(kaku.isVisible());
        // The tick survives the cancelled warning, so the user is the one to remove it, as the
        // warning's text suggests.
        QVERIFY(part<QCheckBox>(kaku, "CHK_IE")->isChecked());

        // Untick and OK: closes without a question; files are not deleted.
        part<QCheckBox>(kaku, "CHK_IE")->setChecked(false);
        QTest::mouseClick(part<QPushButton>(kaku, "OKBtn"), Qt::LeftButton);
        // No expectation was queued for this click, so a warning raised by the unticked box would
        // be unscripted.
        VERIFY_NO_PROMPT_PROBLEMS(script.problems());
        QVERIFY(!kaku.isVisible());
        QCOMPARE(kaku.result(), int(QDialog::Accepted));
        QVERIFY(!kaku.deleteFiles());
    }

    void kakuWarningOkClosesWithTheFileOption()
    {
        ScriptedPrompts script;
        TF_KAKU kaku;
        // setDeletionTexts is left out on purpose of no text being checked here; the warning and
        // the result depend on the check box alone.
        kaku.open();
        part<QCheckBox>(kaku, "CHK_IE")->setChecked(true);
        script.expect(ScriptedPrompts::WarningOkCancel, kIeWarning, true);
        QTest::mouseClick(part<QPushButton>(kaku, "OKBtn"), Qt::LeftButton);
        VERIFY_NO_PROMPT_PROBLEMS(script.problems());
        QCOMPARE(kaku.result(), int(QDialog::Accepted));
        // deleteFiles() is read after the dialog has closed, so the choice has to outlast it.
        QVERIFY(kaku.deleteFiles());

        // Cancel never asks, ticked or not.
        TF_KAKU second;
        second.open();
        part<QCheckBox>(second, "CHK_IE")->setChecked(true);
        // The box is ticked but nothing is queued in the script, so a warning on this path would
        // count as a problem.
        QTest::mouseClick(part<QPushButton>(second, "CancelBtn"), Qt::LeftButton);
        VERIFY_NO_PROMPT_PROBLEMS(script.problems());
        QCOMPARE(second.result(), int(QDialog::Rejected));
        QVERIFY(!second.isVisible());
    }

    void ieErrShowsTheWholeTitleAndTheSwitch()
    {
        // 60 characters, well past the 40 at which TF_KAKU cuts a title; here the label and its
        // accessible name must carry all of them.
        const QString title = QString(60, QChar(0x30A4));
        TF_IE_ERR report;
        report.setTitle(title);
        QCOMPARE(report.windowTitle(), QStringLiteral("報告"));
        QCOMPARE(report.size(), QSize(325, 192));
        QCOMPARE(part<QLabel>(report, "LBL_TITLE")->text(), title);
        QCOMPARE(part<QLabel>(report, "LBL_TITLE")->accessibleName(), title);
        QCOMPARE(part<QLabel>(report, "Label3")->text(), QStringLiteral("タイトル"));
        QCOMPARE(part<QLabel>(report, "Label1")->text(), QStringLiteral("はインターネットエクスプローラ側でそのお気に入りが"));
        QCOMPARE(part<QLabel>(report, "Label2")->text(), QStringLiteral("見つからないなどの理由で削除できませんでした"));
        QCOMPARE(part<QCheckBox>(report, "CHK_OFF")->text(), QStringLiteral("これ以降、この画面を表示しない"));
        QCOMPARE(part<QCheckBox>(report, "CHK_OFF")->accessibleName(), part<QCheckBox>(report, "CHK_OFF")->text());
        QVERIFY(!part<QCheckBox>(report, "CHK_OFF")->isChecked());
        QVERIFY(part<QPushButton>(report, "OKBtn")->isDefault());
        QCOMPARE(part<QPushButton>(report, "OKBtn")->accessibleName(), QStringLiteral("OK"));
    }

    void ieErrReportGivesTheSwitch()
    {
        QString shownTitle;
        // The title is copied out and compared after report() returns, because a failed check
        // inside the lambda would leave only the lambda.
        NextModal<TF_IE_ERR> first([&shownTitle](TF_IE_ERR& report) {
            shownTitle = part<QLabel>(report, "LBL_TITLE")->text();
            QTest::keyClick(&report, Qt::Key_Return);  // OK is the default
        });
        // report() returns the state of CHK_OFF: false while it is unticked, true when the user
        // asks not to see the screen again.
        QVERIFY(!TF_IE_ERR::report(nullptr, QStringLiteral("一つ目")));
        QVERIFY(first.answered());
        QCOMPARE(shownTitle, QStringLiteral("一つ目"));
        // The first NextModal is still in scope, but its single shot has been used up, so it
        // cannot answer this dialog as well.
        NextModal<TF_IE_ERR> second([](TF_IE_ERR& report) {
            part<QCheckBox>(report, "CHK_OFF")->setChecked(true);
            QTest::mouseClick(part<QPushButton>(report, "OKBtn"), Qt::LeftButton);
        });
        QVERIFY(TF_IE_ERR::report(nullptr, QStringLiteral("二つ目")));
        QVERIFY(second.answered());
    }

    void folLayoutCaptionsAndTabOrder()
    {
        QVERIFY(makeTree());
        // Declared before the dialog that is given its changes member, so that it is destroyed
        // after the dialog.
        StandaloneChanges changes(dir.path(), root);
        TF_FOL fol(root, changes.changes);
        QCOMPARE(fol.windowTitle(), QStringLiteral("フォルダの削除"));
        QCOMPARE(fol.size(), QSize(436, 310));
        QCOMPARE(part<RadioGroup>(fol, "RDO_FOL")->title(), QStringLiteral("フォルダの表示"));
        QCOMPARE(part<RadioGroup>(fol, "RDO_FOL")->itemIndex(), 0);
        QCOMPARE(part<RadioGroup>(fol, "RDO_FOL")->itemText(0), QStringLiteral("全て"));
        QCOMPARE(part<RadioGroup>(fol, "RDO_FOL")->itemText(1), QStringLiteral("お気に入りがゼロ"));
        QCOMPARE(part<QLabel>(fol, "Label1")->text(), QStringLiteral("フォルダ名　フォルダ内のお気に入りの数"));
        // The list has no caption of its own and takes the heading above it as its accessible
        // name.
        QCOMPARE(part<QListWidget>(fol, "CK_LBOX")->accessibleName(), part<QLabel>(fol, "Label1")->text());
        const std::pair<QPushButton*, QString> buttons[] = {
            {part<QPushButton>(fol, "CancelBtn"), QStringLiteral("キャンセル")},
            {part<QPushButton>(fol, "BTN_ALL_SEL"), QStringLiteral("全選択")},
            {part<QPushButton>(fol, "OKBtn"), QStringLiteral("削除")},
        };
        for (const auto& [button, text] : buttons) {
            QCOMPARE(button->text(), text);
            QCOMPARE(button->accessibleName(), text);
        }
        // Cancel is the default button, so a stray Enter leaves the folders alone; the delete
        // button has to be pressed deliberately.
        QVERIFY(part<QPushButton>(fol, "CancelBtn")->isDefault());
        QVERIFY(!part<QPushButton>(fol, "OKBtn")->isDefault());
        // 291 + 19 = 310 and the width is 436, so the bar fills the bottom edge of the 436 by 310
        // window exactly.
        QCOMPARE(part<QProgressBar>(fol, "ProgressBar1")->geometry(), QRect(0, 291, 436, 19));
        QCOMPARE(part<QProgressBar>(fol, "ProgressBar1")->value(), 0);

        fol.show();
        QVERIFY(QTest::qWaitForWindowActive(&fol));
        QCOMPARE(QApplication::focusWidget(), part<QPushButton>(fol, "CancelBtn"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(qobject_cast<QRadioButton*>(QApplication::focusWidget()));
        QCOMPARE(QApplication::focusWidget()->parentWidget(), part<RadioGroup>(fol, "RDO_FOL"));
        // Tabs on until focus leaves the group, so the test does not depend on how many of its
        // radio buttons Tab stops at.
        while (qobject_cast<QRadioButton*>(QApplication::focusWidget()))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), part<QListWidget>(fol, "CK_LBOX"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), part<QPushButton>(fol, "BTN_ALL_SEL"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), part<QPushButton>(fol, "OKBtn"));

        // Enter on another button presses that one; elsewhere it closes.
        part<QPushButton>(fol, "BTN_ALL_SEL")->setFocus();
        QTest::keyClick(part<QPushButton>(fol, "BTN_ALL_SEL"), Qt::Key_Return);
        QVERIFY(fol.isVisible());
        // The tick proves that Return pressed BTN_ALL_SEL itself and not the default button.
        QVERIFY(fol.isTicked(0));
        part<QListWidget>(fol, "CK_LBOX")->setFocus();
        QTest::keyClick(part<QListWidget>(fol, "CK_LBOX"), Qt::Key_Return);
        QVERIFY(!fol.isVisible());
        // From the list, Return goes to the default CancelBtn, hence Rejected and not Accepted.
        QCOMPARE(fol.result(), int(QDialog::Rejected));
    }

    void folFilterAndSelectAll()
    {
        QVERIFY(makeTree());
        StandaloneChanges changes(dir.path(), root);
        TF_FOL fol(root, changes.changes);
        QStringList all = linesOf(fol);
        // .secret, Empty, Links and Links/Tools. The root is not a line, although it holds r.url.
        QCOMPARE(all.size(), 4);
        // Only the nested folder's place at the end is fixed, so this check comes before the sort.
        // The order of the three top-level folders is left open by comparing sorted copies.
        QCOMPARE(all.last(), QStringLiteral("Links/Tools") + kSpace + QStringLiteral("1"));
        QStringList expected = {QStringLiteral(".secret") + kSpace + QStringLiteral("1"),
                                QStringLiteral("Empty") + kSpace + QStringLiteral("0"),
                                QStringLiteral("Links") + kSpace + QStringLiteral("2"),
                                QStringLiteral("Links/Tools") + kSpace + QStringLiteral("1")};
        all.sort();
        expected.sort();
        QCOMPARE(all, expected);
        for (int i = 0; i < fol.lineCount(); ++i) {
            // TSM2 runs parallel to the lines and holds the full path for the same index. The part
            // before the ideographic space is the relative path: "Links/Tools", kSpace, "1" gives
            // root + "/Links/Tools".
            QCOMPARE(fol.TSM2[i], root + QLatin1Char('/') + fol.lineText(i).section(kSpace, 0, 0));
            QVERIFY(!fol.isTicked(i));
        }

        fol.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fol));
        // Ticked so that the check after the filter change has something to lose.
        fol.setTicked(0, true);
        auto radios = part<RadioGroup>(fol, "RDO_FOL")->findChildren<QRadioButton*>();
        QCOMPARE(radios.size(), 2);
        QTest::mouseClick(radios[1], Qt::LeftButton, {}, onIndicator(radios[1]));
        QCOMPARE(part<RadioGroup>(fol, "RDO_FOL")->itemIndex(), 1);
        QCOMPARE(linesOf(fol), QStringList{QStringLiteral("Empty") + kSpace + QStringLiteral("0")});
        // The filter must shrink TSM2 along with the lines; otherwise index 0 would name a folder
        // other than the one displayed.
        QCOMPARE(fol.TSM2, QStringList{root + QStringLiteral("/Empty")});
        QVERIFY(!fol.isTicked(0));  // a rebuilt list has no ticks

        QTest::mouseClick(radios[0], Qt::LeftButton, {}, onIndicator(radios[0]));
        // Going back to the first choice lists all four again, which shows that the filter
        // rebuilds the list from the folders and does not discard them.
        QCOMPARE(fol.lineCount(), 4);
        QTest::mouseClick(part<QPushButton>(fol, "BTN_ALL_SEL"), Qt::LeftButton);
        for (int i = 0; i < fol.lineCount(); ++i)
            QVERIFY(fol.isTicked(i));
    }

    void folDeleteAsksAndKeepsTicksOnNo()
    {
        QVERIFY(makeTree());
        ScriptedPrompts script;
        StandaloneChanges changes(dir.path(), root);
        TF_FOL fol(root, changes.changes);
        fol.show();
        script.expect(ScriptedPrompts::Warning, QStringLiteral("削除する項目にチェック(レ点)を入れて下さい"));
        QTest::mouseClick(part<QPushButton>(fol, "OKBtn"), Qt::LeftButton);  // nothing ticked
        // The maximum is 10 after the refused click. Only a click with ticked lines sets it to
        // their number, as checked further down.
        QCOMPARE(part<QProgressBar>(fol, "ProgressBar1")->maximum(), 10);

        fol.setTicked(0, true);
        fol.setTicked(1, true);
        script.expect(ScriptedPrompts::Confirm, kFolderQuestion, false);
        QTest::mouseClick(part<QPushButton>(fol, "OKBtn"), Qt::LeftButton);
        // The confirmation opens with the focus on No, so pressing Enter by reflex deletes
        // nothing.
        QVERIFY(script.lastFocusOnNo());
        // Two lines are ticked, so the bar is already set to 2 when the question has been answered
        // with No.
        QCOMPARE(part<QProgressBar>(fol, "ProgressBar1")->maximum(), 2);
        QVERIFY(fol.isTicked(0) && fol.isTicked(1));
        QCOMPARE(fol.lineCount(), 4);
        for (const QString& path : fol.TSM2)
            QVERIFY(QFileInfo(path).isDir());
        const QStringList problems = script.problems();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    void folDeletesTickedFoldersAndStaysOpen()
    {
        QVERIFY(makeTree());
        ScriptedPrompts script;
        StandaloneChanges changes(dir.path(), root);
        TF_FOL fol(root, changes.changes);
        fol.show();
        // The rows are looked up by path because the order of the list is not fixed. indexOf gives
        // -1 for a missing path, which the check below catches before setTicked could receive it.
        const int links = int(fol.TSM2.indexOf(root + QStringLiteral("/Links")));
        const int tools = int(fol.TSM2.indexOf(root + QStringLiteral("/Links/Tools")));
        const int empty = int(fol.TSM2.indexOf(root + QStringLiteral("/Empty")));
        QVERIFY(links >= 0 && tools >= 0 && empty >= 0);
        fol.setTicked(links, true);
        fol.setTicked(tools, true);
        fol.setTicked(empty, true);
        // Done after the dialog has read the tree, so its list still holds a ticked line whose
        // folder no longer exists.
        QVERIFY(QDir().rmdir(root + QStringLiteral("/Empty")));  // gone behind the dialog's back

        int highest = 0;
        // The bar is back at 0 when the click returns, so its progress can be seen only by
        // recording the highest value on the way.
        connect(part<QProgressBar>(fol, "ProgressBar1"), &QProgressBar::valueChanged, this, [&](int v) { highest = std::max(highest, v); });
        // Queued in the order they appear: one question for the whole selection, then a warning
        // for the folder that is missing.
        script.expect(ScriptedPrompts::Confirm, kFolderQuestion, true);
        script.expect(ScriptedPrompts::Warning, QStringLiteral("フォルダ ") + root + QStringLiteral("/Empty") +
                                                    QStringLiteral(" は存在しません"));
        QTest::mouseClick(part<QPushButton>(fol, "OKBtn"), Qt::LeftButton);

        const QStringList problems = script.problems();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        QVERIFY(fol.isVisible());
        // Three lines are ticked, but the vanished Empty does not advance the bar.
        QCOMPARE(highest, 2);  // Links and Tools, each on its own
        QCOMPARE(part<QProgressBar>(fol, "ProgressBar1")->value(), 0);
        // The list is rebuilt after the deletion. Empty is gone from it as well, although the
        // dialog did not remove it.
        QCOMPARE(linesOf(fol), QStringList{QStringLiteral(".secret") + kSpace + QStringLiteral("1")});
        QVERIFY(!fol.isTicked(0));
        QVERIFY(!QFileInfo::exists(root + QStringLiteral("/Links")));
        // Tools lies in the trash as an entry of its own and not under Links. That takes a
        // subfolder being moved before its parent; the other way round, its path would have
        // vanished along with Links.
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("data/Trash/files/Tools/t.url"))));
    }

    void openFolderDeletionChecksFirst()
    {
        ScriptedPrompts script;
        // An empty folder argument falls back to Favorites in the home folder. initTestCase has
        // pointed the home folder at an empty one, so the warning names a path that does not
        // exist.
        script.expect(ScriptedPrompts::Warning,
                      noFavoritesFolderWarning(QDir::homePath() + QStringLiteral("/Favorites")));
        StandaloneChanges changes(dir.path(), root);
        edit::openFolderDeletion(nullptr, QString(), changes.changes);

        // Leaves a root that exists and holds a favorite but no folder, which is the second reason
        // for not opening the dialog.
        QDir(root).removeRecursively();
        QVERIFY(writeFile(root + QStringLiteral("/only-a-file.url")));
        script.expect(ScriptedPrompts::Warning, QStringLiteral("削除できるフォルダがひとつもありません"));
        edit::openFolderDeletion(nullptr, root, changes.changes);

        // A hidden folder is a folder: the dialog opens and lists it.
        QVERIFY(writeFile(root + QStringLiteral("/.only/x.url")));
        QStringList listed;
        // The lambda notes the lines and rejects the dialog, without which openFolderDeletion
        // would not return.
        NextModal<TF_FOL> folders([&listed](TF_FOL& fol) {
            listed = linesOf(fol);
            fol.reject();
        });
        edit::openFolderDeletion(nullptr, root, changes.changes);
        QVERIFY(folders.answered());
        QCOMPARE(listed, QStringList{QStringLiteral(".only") + kSpace + QStringLiteral("1")});
        const QStringList problems = script.problems();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    void browserShowsOnlyFoldersBelowItsRoot()
    {
        QDir(root).removeRecursively();
        // Zeta is made before Alpha so that the order expected below comes from sorting by name
        // and not from creation.
        QVERIFY(QDir().mkpath(root + QStringLiteral("/Zeta/Inner")));
        QVERIFY(QDir().mkpath(root + QStringLiteral("/Alpha")));
        QVERIFY(QDir().mkpath(root + QStringLiteral("/.hidden")));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("Outside/Far"))));
        // A link inside the root to a folder outside it. Following it would let the user pick a
        // target beyond the root, so Away must not appear in the tree.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("Outside")), root + QStringLiteral("/Away")));
        QVERIFY(writeFile(root + QStringLiteral("/file.url")));

        const QString text = QStringLiteral("移動先のﾌｫﾙﾀﾞを選択して下さい。 現在は Links です");
        FolderBrowser browser(root, text);
        QCOMPARE(part<QLabel>(browser, "LBL_TEXT")->text(), text);
        QCOMPARE(part<QTreeView>(browser, "Tree")->accessibleName(), text);
        // OK and キャンセル, and no way to make a folder.
        const auto buttons = browser.findChildren<QPushButton*>();
        QCOMPARE(buttons.size(), 2);
        QCOMPARE(part<QPushButton>(browser, "OKBtn")->text(), QStringLiteral("OK"));
        QCOMPARE(part<QPushButton>(browser, "CancelBtn")->text(), QStringLiteral("キャンセル"));

        FolderTreeModel* model = part<FolderTreeModel>(browser, "Folders");
        watchModel(model);
        // The root folder is itself the single top-level row, which makes it selectable as a
        // target; the folders below are its children.
        QCOMPARE(model->rowCount(), 1);
        const QModelIndex top = model->rootFolder();
        QCOMPARE(model->pathOf(top), root);
        QVERIFY(!model->parent(top).isValid());
        QVERIFY(model->hasChildren(top));
        // The model fills a branch on demand. Without the fetch, rowCount(top) could still be 0
        // and the names below would be missing.
        if (model->canFetchMore(top))
            model->fetchMore(top);  // as the view does when it opens a branch
        QStringList names;
        for (int r = 0; r < model->rowCount(top); ++r)
            names << model->index(r, 0, top).data().toString();
        // The hidden folder, the link and the plain file are all left out.
        QCOMPARE(names, (QStringList{QStringLiteral("Alpha"), QStringLiteral("Zeta")}));
    }

    void browserIsWalkedByKeyboardAndCannotLeaveItsRoot()
    {
        QDir(root).removeRecursively();
        QVERIFY(QDir().mkpath(root + QStringLiteral("/Alpha")));
        QVERIFY(QDir().mkpath(root + QStringLiteral("/Zeta/Inner")));

        // Given with a trailing slash on purpose: the paths reported below must come back without
        // it and without a doubled one.
        FolderBrowser browser(root + QLatin1Char('/'), QStringLiteral("移動先のﾌｫﾙﾀﾞを選択して下さい。"));
        watchModel(part<FolderTreeModel>(browser, "Folders"));
        browser.open();
        QVERIFY(QTest::qWaitForWindowActive(&browser));
        QCOMPARE(QApplication::focusWidget(), part<QTreeView>(browser, "Tree"));
        QCOMPARE(browser.selectedPath(), root);
        // Nothing above or before the root.
        for (Qt::Key key : {Qt::Key_Up, Qt::Key_Home, Qt::Key_PageUp, Qt::Key_Left, Qt::Key_Left}) {
            QTest::keyClick(part<QTreeView>(browser, "Tree"), key);
            // The first Left closes the root's branch and the second looks for a parent. There is
            // none, so the selection has to stay on the root and not become empty.
            QCOMPARE(browser.selectedPath(), root);
        }
        QTest::keyClick(part<QTreeView>(browser, "Tree"), Qt::Key_Right);  // open the root again
        QTest::keyClick(part<QTreeView>(browser, "Tree"), Qt::Key_Down);
        QCOMPARE(browser.selectedPath(), root + QStringLiteral("/Alpha"));
        QTest::keyClick(part<QTreeView>(browser, "Tree"), Qt::Key_Down);
        QCOMPARE(browser.selectedPath(), root + QStringLiteral("/Zeta"));
        QTest::keyClick(part<QTreeView>(browser, "Tree"), Qt::Key_Right);  // open Zeta
        QTest::keyClick(part<QTreeView>(browser, "Tree"), Qt::Key_Right);  // into it
        QCOMPARE(browser.selectedPath(), root + QStringLiteral("/Zeta/Inner"));
        QTest::keyClick(part<QTreeView>(browser, "Tree"), Qt::Key_Return);
        QCOMPARE(browser.result(), int(QDialog::Accepted));
        // The path can still be read after the dialog has closed, which is when a caller needs it.
        QCOMPARE(browser.selectedPath(), root + QStringLiteral("/Zeta/Inner"));
    }

    void titleInputPresetSelectedAndLimited()
    {
        TitleInputBox box(QStringLiteral("タイトルの変更"), QStringLiteral("いまのタイトル"));
        QCOMPARE(box.windowTitle(), QStringLiteral("タイトルの変更"));
        QCOMPARE(part<QLabel>(box, "LBL_PROMPT")->text(),
                 QStringLiteral("新しいタイトルを入力して下さい。\n*なお、IE側ではタイトルは変更されません"));
        QVERIFY(part<QLabel>(box, "LBL_PROMPT")->wordWrap());
        QCOMPARE(part<QLineEdit>(box, "EDT_TITLE")->accessibleName(), part<QLabel>(box, "LBL_PROMPT")->text());
        QCOMPARE(part<QLineEdit>(box, "EDT_TITLE")->text(), QStringLiteral("いまのタイトル"));
        // The preset starts out selected, so that the first key typed replaces it.
        QCOMPARE(part<QLineEdit>(box, "EDT_TITLE")->selectedText(), QStringLiteral("いまのタイトル"));
        QVERIFY(part<QPushButton>(box, "OKBtn")->isDefault());
        part<QLineEdit>(box, "EDT_TITLE")->selectAll();
        QTest::keyClicks(part<QLineEdit>(box, "EDT_TITLE"), QString(300, u'x'));
        // Of 300 typed characters the first 255 are taken and the other 45 dropped.
        QCOMPARE(box.text().size(), 255);
    }

    // Titles longer than the limit come from imports and hand-edited data
    // files: the box keeps them whole, and typing cannot lengthen them.
    void titleInputKeepsALongerTitleWhole()
    {
        // 300 characters, 45 over the limit of 255, with the wide ones first so that a cut at
        // either end would be noticed.
        const QString preset = QString(150, u'あ') + QString(150, u'b');
        const QString x(300, u'x');
        struct Case {
            const char* name;
            std::function<void(QLineEdit*)> edit;
            QString expected;
        };
        const Case cases[] = {
            {"accepted unchanged", [](QLineEdit*) {}, preset},
            {"typed at the end",
             [](QLineEdit* e) {
                 // End drops the selection, so the keys are added to the text instead of replacing
                 // it. At 300 characters none of the three is accepted.
                 QTest::keyClick(e, Qt::Key_End);
                 QTest::keyClicks(e, QStringLiteral("xyz"));
             },
             preset},
            {"one character replaced",
             [](QLineEdit* e) {
                 // Selects just the first character and types over it. Taken as one change the
                 // length stays at 300, so it is allowed even though the text is over the limit.
                 QTest::keyClick(e, Qt::Key_Home);
                 QTest::keyClick(e, Qt::Key_Right, Qt::ShiftModifier);
                 QTest::keyClicks(e, QStringLiteral("x"));
             },
             QLatin1Char('x') + preset.mid(1)},
            {"shortened, then typed up to the limit",
             [](QLineEdit* e) {
                 // 50 deletions bring the text from 300 to 250 characters. From there the normal
                 // limit applies: five digits fit and the other five are refused.
                 QTest::keyClick(e, Qt::Key_End);
                 for (int i = 0; i < 50; ++i)
                     QTest::keyClick(e, Qt::Key_Backspace);
                 QTest::keyClicks(e, QStringLiteral("0123456789"));
             },
             preset.left(250) + QStringLiteral("01234")},
            {"typed over the whole text", [x](QLineEdit* e) { QTest::keyClicks(e, x); }, x.left(255)},
        };
        // Each case gets a new box, so that the shortened text of one does not become the start of
        // the next.
        for (const Case& c : cases) {
            TitleInputBox box(QStringLiteral("タイトルの変更"), preset);
            QCOMPARE(part<QLineEdit>(box, "EDT_TITLE")->selectedText(), preset);
            c.edit(part<QLineEdit>(box, "EDT_TITLE"));
            // The message gives the case and the length, since two texts of some 300 characters
            // would be hard to tell apart in the output.
            QVERIFY2(box.text() == c.expected,
                     qPrintable(QStringLiteral("%1: %2 characters").arg(c.name).arg(box.text().size())));
        }
    }

    // A screen reader or an input method puts text into the box without
    // keys; the limit holds for it as for a paste: a change that would leave
    // the text longer than allowed is refused whole, one that fits is taken.
    void titleInputLimitHoldsForTextFromOutsideTheKeyboard()
    {
        using Put = std::function<void(QLineEdit*, const QString&)>;
        // The interface belongs to Qt's accessibility cache, so it must not be deleted here.
        const auto accessible = [](QLineEdit* e) { return QAccessible::queryAccessibleInterface(e); };
        // One route by which text can enter the box. The expected results differ because inserting
        // at 0 keeps the preset while the other routes replace it.
        struct Way {
            const char* name;
            Put put;
            QString fitting;  // what "xyz" makes of the preset "abc"
        };
        const Way ways[] = {
            {"screen reader sets the value",
             [&](QLineEdit* e, const QString& t) { accessible(e)->setText(QAccessible::Value, t); }, "xyz"},
            {"screen reader inserts",
             [&](QLineEdit* e, const QString& t) { accessible(e)->editableTextInterface()->insertText(0, t); },
             "xyzabc"},
            {"screen reader replaces",
             [&](QLineEdit* e, const QString& t) {
                 // Replaces the range from 0 to the current length, that is the whole text, in a
                 // single change.
                 accessible(e)->editableTextInterface()->replaceText(0, int(e->text().size()), t);
             },
             "xyz"},
            {"input method commits over the selection",
             [](QLineEdit* e, const QString& t) {
                 // No key event is involved. The commit replaces the current selection, which is
                 // the whole preset in a newly opened box.
                 QInputMethodEvent input;
                 input.setCommitString(t);
                 QCoreApplication::sendEvent(e, &input);
             },
             "xyz"},
        };
        const QString longPreset(300, u'l');
        for (const Way& way : ways) {
            // QVERIFY2 returns from this lambda only, which is why the loop asks
            // currentTestFailed() afterwards.
            const auto check = [&](const QString& preset, const QString& put, const QString& expected) {
                TitleInputBox box(QStringLiteral("タイトルの変更"), preset);
                box.show();
                way.put(part<QLineEdit>(box, "EDT_TITLE"), put);
                QVERIFY2(box.text() == expected,
                         qPrintable(QStringLiteral("%1, %2 put into %3: %4 characters")
                                        .arg(way.name)
                                        .arg(put.size())
                                        .arg(preset.size())
                                        .arg(box.text().size())));
            };
            check(QStringLiteral("abc"), QStringLiteral("xyz"), way.fitting);
            // Unlike typed keys, of which the first 255 get in, a text arriving in one piece is
            // refused whole and "abc" stays.
            check(QStringLiteral("abc"), QString(300, u'x'), QStringLiteral("abc"));
            // The nearest length over the limit: 256 where the text replaces the preset, 259 where
            // it is inserted before it.
            check(QStringLiteral("abc"), QString(256, u'x'), QStringLiteral("abc"));
            // The untouched longer preset stays; nothing makes it longer.
            check(longPreset, QString(301, u'x'), longPreset);
            if (QTest::currentTestFailed())
                return;
        }
    }

    void titleInputAnswers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accept");
        QTest::newRow("new text") << QStringLiteral("新しい") << true;
        // An empty title is a valid answer when accepted and must be told apart from cancelling.
        QTest::newRow("empty text") << QString() << true;
        QTest::newRow("cancelled") << QStringLiteral("捨てる") << false;
    }
    void titleInputAnswers()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accept);
        NextModal<TitleInputBox> answer([typed, accept](TitleInputBox& box) {
            // Typing replaces the selected preset.
            QTest::keyClick(part<QLineEdit>(box, "EDT_TITLE"), Qt::Key_Delete);
            // Committing an empty text changes nothing, so for the row "empty text" it is the
            // Delete above that clears the box.
            QInputMethodEvent input;  // Japanese arrives from the input method
            input.setCommitString(typed);
            QCoreApplication::sendEvent(part<QLineEdit>(box, "EDT_TITLE"), &input);
            QTest::keyClick(part<QLineEdit>(box, "EDT_TITLE"), accept ? Qt::Key_Return : Qt::Key_Escape);
        });
        // A recognizable value, so that the comparison after a cancel shows whether ask() left the
        // caller's title alone.
        QString title = QStringLiteral("unchanged");
        // The answer comes back as a bool beside the text because the text alone cannot tell an
        // accepted empty title from a cancel.
        const bool accepted = TitleInputBox::ask(nullptr, QStringLiteral("タイトルの変更"), QStringLiteral("前"), title);
        QVERIFY(answer.answered());
        QCOMPARE(accepted, accept);
        QCOMPARE(title, accept ? typed : QStringLiteral("unchanged"));
    }

    void browseGivesNothingOnCancel()
    {
        QDir(root).removeRecursively();
        QVERIFY(QDir().mkpath(root + QStringLiteral("/Alpha")));
        NextModal<FolderBrowser> cancel([](FolderBrowser& browser) { QTest::keyClick(&browser, Qt::Key_Escape); });
        const QString cancelled = FolderBrowser::browse(nullptr, root, QStringLiteral("x"));
        QVERIFY(cancel.answered());
        // Cancelling gives an empty path, which no chosen folder can have, so the caller needs no
        // separate flag.
        QCOMPARE(cancelled, QString());
        // Return is sent without touching the tree, so the result is the folder selected at the
        // start, the root.
        NextModal<FolderBrowser> choose([](FolderBrowser& browser) { QTest::keyClick(&browser, Qt::Key_Return); });
        const QString chosen = FolderBrowser::browse(nullptr, root, QStringLiteral("x"));
        QVERIFY(choose.answered());
        QCOMPARE(chosen, root);
    }
};

// Supplies main() with the QApplication that the widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(EditDialogsTest)
#include "edit_dialogs_test.moc"
