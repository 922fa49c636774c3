// The HTML export through its menu item: the options dialog, the save
// dialog's preset, the page written from the list as shown, and the FHTML
// keys of the settings file.
#include "app/tf_main.h"
#include "browse/browse_commands.h"
#include "export/export_command.h"
#include "export/tf_html.h"
#include "list/list_model.h"
#include "platform/platform.h"
#include "store/ini_file.h"
#include "support/helper_checks.h"
#include "support/modal_dialog.h"
#include "support/window_fixture.h"
#include "support/dialog_part.h"
#include "widgets/radio_group.h"
#include "widgets/tab_strip.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {

// The CR LF pairs belong to the text, and emptyListOnlyWarns hands the whole string to the prompt
// script as the warning to expect.
const QString kEmptyList = QStringLiteral("リストが０件なので出力できません。\r\n\r\n[全て]タブなどをお選び下さい");

// The address is set after makeEntry because that helper takes only title, path and weekday here.
// Without a weekday argument the entry gets an empty one, which is how storedChoices makes an
// entry that the weekday selection drops.
Entry site(const QString& title, const QString& path, const QString& url, const QString& weekday = {})
{
    Entry e = makeEntry(title, path, weekday);
    e[field::Url] = url;
    return e;
}

// The page's bytes: code page 932, CR LF after every line.
QByteArray page(const QStringList& lines)
{
    // join puts CR LF only between lines, so the one appended closes the last: page({"a", "b"})
    // gives a, CR LF, b, CR LF. The text is converted as a whole, so the result can be compared
    // byte for byte with the written file.
    return platform::toAnsi(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// The index counts radio buttons in findChildren order. The result must be used, so a caller wraps
// the call in QVERIFY and a missing button fails the test there.
[[nodiscard]] bool clickRadio(RadioGroup* group, int index)
{
    // value() gives a null pointer for an index out of range, where operator[] would assert; the
    // next line turns that null into a false result.
    QRadioButton* button = group->findChildren<QRadioButton*>().value(index);
    VERIFY_OR_FALSE(button);
    // A QRadioButton reacts to clicks on its indicator and text, not on the empty space to their
    // right. The point is therefore 6 pixels from the left edge at half height, since the centre
    // of a wide button could miss.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    return true;
}

// What the save dialog opened on.
struct SaveShown {
    QString folder;
    QString name;
};

}  // namespace

// QObject has to be the first base for moc. The private slots are the tests, and QtTest runs init
// and cleanup around each of them and around each data row, so every row starts with its own
// folder and desktop.
class ExportCommandTest : public QObject, WindowFixture {
    Q_OBJECT

private:
    QByteArray savedHome;
    // Set anew in init once HOME has been redirected; the tests compare it with the folder in
    // which the save dialog opens.
    QString desktop;

    QString iniPath() const { return dir->filePath(QStringLiteral("vuvure.ini")); }
    QString fhtml(const char* key) const
    {
        return IniFile(iniPath()).readString(QStringLiteral("FHTML"), QString::fromLatin1(key),
                                             QStringLiteral("<none>"));
    }

    // Answers the options dialog with options (or cancels it when null)
    // and the save dialog with a path (cancels it when empty); what the
    // save dialog showed.
    SaveShown exportTo(const std::function<void(TF_HTML*)>& options, const QString& target,
                       bool expectSaveDialog = true)
    {
        // Both answers are set up before the menu item is triggered, because the dialogs run
        // inside that call. The fields of shown stay empty if the save dialog never opens.
        SaveShown shown;
        auto html = ModalAnswer::on<TF_HTML>([&](TF_HTML* dialog) {
            // Only an empty std::function, such as nullptr, presses Cancel. A lambda that does
            // nothing counts as an answer: it accepts the dialog with the values it came up with.
            if (!options) {
                QTest::mouseClick(part<QPushButton>(*dialog, "CancelBtn"), Qt::LeftButton);
                return;
            }
            options(dialog);
            QTest::mouseClick(part<QPushButton>(*dialog, "OKBtn"), Qt::LeftButton);
        });
        auto save = ModalAnswer::on<QFileDialog>([&](QFileDialog* dialog) {
            shown.folder = dialog->directory().absolutePath();
            // fileNameEdit is the object name Qt gives the name field of its own file dialog, so
            // this relies on that dialog being used and not the platform's native one.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            shown.name = name ? name->text() : QStringLiteral("<no name field>");
            if (target.isEmpty()) {
                // What the dialog opened on is recorded before this, so a cancelled save still
                // reports its folder and name.
                dialog->reject();
                return;
            }
            name->setText(target);
            // accept() is protected in QFileDialog but public in QDialog. The cast makes the call
            // legal, and as the function is virtual, QFileDialog's version still runs, with its
            // question about existing files.
            static_cast<QDialog*>(dialog)->accept();  // the dialog's own checks run
        });
        w->menuItem(QStringLiteral("MN_HTMLO"))->trigger();
        // QVERIFY and QCOMPARE contain a bare return, which would not compile in a function that
        // returns a SaveShown. The void lambdas take that return, so a failure is recorded while
        // exportTo goes on and returns shown.
        [&] { QVERIFY(html->done()); }();
        [&] { QCOMPARE(save->done(), expectSaveDialog); }();
        return shown;
    }

private slots:
    void init()
    {
        openFolder();
        savedHome = qgetenv("HOME");
        // HOME changes before the desktop path is asked for, so that a path built from it falls
        // inside the test's folder and not in the user's own desktop.
        qputenv("HOME", QFile::encodeName(dir->filePath(QStringLiteral("home"))));
        desktop = platform::GetSpPath(platform::CSIDL_DESKTOP);
        QVERIFY(QDir().mkpath(desktop));
    }
    void cleanup()
    {
        // HOME is restored before the prompt problems are checked, so a failing check cannot leave
        // the changed value to the next test.
        qputenv("HOME", savedHome);
        const QStringList problems = closeFolder();
        VERIFY_NO_PROMPT_PROBLEMS(problems);
    }

    void optionsDialogTextsAndKeys()
    {
        // The dialog is built alone, without a main window or settings file, so the texts and
        // sizes checked here are its own.
        TF_HTML dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("簡易HTML出力"));
        QCOMPARE(dialog.size(), QSize(453, 311));
        // Equal minimum and maximum sizes mean the user cannot resize the dialog.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        // pixelSize() is -1 for a font set in points, so this also checks that the size was given
        // in pixels.
        QCOMPARE(dialog.font().pixelSize(), 13);
        QCOMPARE(
            part<QPlainTextEdit>(dialog, "Memo1")->toPlainText().split(QLatin1Char('\n')),
            (QStringList{QStringLiteral("画面に表示しているホームページの一覧を、表示されている並びのままHTML"),
                         QStringLiteral("形式で出力します。"), QString(),
                         QStringLiteral("クリックされているタブに基づいて出力しますので、たとえばタイトルがあ行だけ"),
                         QStringLiteral("特別だけの一覧を作ることができます。"), QString(),
                         QStringLiteral("★使用例★　USBメモリ等に保存し他のＰＣで自分専用のお気に入りを開く")}));
        QVERIFY(part<QPlainTextEdit>(dialog, "Memo1")->isReadOnly());
        // Without focus the memo is left out of the Tab order walked below.
        QCOMPARE(part<QPlainTextEdit>(dialog, "Memo1")->focusPolicy(), Qt::NoFocus);
        QCOMPARE(part<QLabel>(dialog, "Label1")->text(), QStringLiteral("自分専用のお気に入りのタイトル"));
        QCOMPARE(part<QLabel>(dialog, "Label1")->buddy(), part<QLineEdit>(dialog, "EDT_TITLE"));
        QCOMPARE(part<QLineEdit>(dialog, "EDT_TITLE")->accessibleName(), part<QLabel>(dialog, "Label1")->text());
        QCOMPARE(part<RadioGroup>(dialog, "RDO_OPEN")->title(), QStringLiteral("リンクをクリックした時"));
        QCOMPARE(part<RadioGroup>(dialog, "RDO_OPEN")->itemText(0), QStringLiteral("そのまま開く"));
        QCOMPARE(part<RadioGroup>(dialog, "RDO_OPEN")->itemText(1), QStringLiteral("新しいウィンドウで開く"));
        QCOMPARE(part<RadioGroup>(dialog, "RDO_KAIGYO")->title(), QStringLiteral("タイトル間に空白行を"));
        QCOMPARE(part<RadioGroup>(dialog, "RDO_KAIGYO")->itemText(0), QStringLiteral("入れる"));
        QCOMPARE(part<RadioGroup>(dialog, "RDO_KAIGYO")->itemText(1), QStringLiteral("入れない"));
        QCOMPARE(part<QPushButton>(dialog, "OKBtn")->text(), QStringLiteral("出力"));
        QCOMPARE(part<QPushButton>(dialog, "CancelBtn")->text(), QStringLiteral("キャンセル"));
        QCOMPARE(part<QPushButton>(dialog, "OKBtn")->accessibleName(), QStringLiteral("出力"));
        QCOMPARE(part<QPushButton>(dialog, "CancelBtn")->accessibleName(), QStringLiteral("キャンセル"));
        QVERIFY(part<QPushButton>(dialog, "OKBtn")->isDefault());
        // Everything lies inside the client area, the buttons side by side at the bottom.
        for (QWidget* control :
             std::initializer_list<QWidget*>{part<QPlainTextEdit>(dialog, "Memo1"), part<QLabel>(dialog, "Label1"), part<QLineEdit>(dialog, "EDT_TITLE"), part<RadioGroup>(dialog, "RDO_OPEN"),
                                             part<RadioGroup>(dialog, "RDO_KAIGYO"), part<QPushButton>(dialog, "OKBtn"), part<QPushButton>(dialog, "CancelBtn")})
            QVERIFY(dialog.rect().contains(control->geometry()));
        QCOMPARE(part<QPushButton>(dialog, "OKBtn")->y(), part<QPushButton>(dialog, "CancelBtn")->y());
        // right() is x + width - 1, the last pixel inside. A button at x 10 with width 80 ends at
        // 89, so a neighbour at 90 passes and one at 89 fails. bottom() in the next check works
        // the same way.
        QVERIFY(part<QPushButton>(dialog, "OKBtn")->geometry().right() < part<QPushButton>(dialog, "CancelBtn")->x());
        QVERIFY(part<RadioGroup>(dialog, "RDO_KAIGYO")->geometry().bottom() < part<QPushButton>(dialog, "OKBtn")->y());

        // Focus starts on 出力; Tab goes キャンセル, the title, the two groups, back.
        dialog.setOptions(QStringLiteral("t"), 0, 1);
        dialog.show();
        // focusWidget() stays null until the window is active, and the key presses below are sent
        // to that widget.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(QApplication::focusWidget(), part<QPushButton>(dialog, "OKBtn"));
        // The key goes to whichever widget has the focus at that moment, so each call moves on
        // from where the last one stopped, and the order of the checks is the Tab order.
        const auto tab = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); };
        tab();
        QCOMPARE(QApplication::focusWidget(), part<QPushButton>(dialog, "CancelBtn"));
        tab();
        QCOMPARE(QApplication::focusWidget(), part<QLineEdit>(dialog, "EDT_TITLE"));
        tab();
        // The focus lands on a radio button within the group, not on the group itself, hence the
        // ancestor test.
        QVERIFY(part<RadioGroup>(dialog, "RDO_OPEN")->isAncestorOf(QApplication::focusWidget()));
        tab();
        QVERIFY(part<RadioGroup>(dialog, "RDO_KAIGYO")->isAncestorOf(QApplication::focusWidget()));
        tab();
        QCOMPARE(QApplication::focusWidget(), part<QPushButton>(dialog, "OKBtn"));

        // Enter in the title field exports; Esc gives up.
        QTest::keyClick(part<QLineEdit>(dialog, "EDT_TITLE"), Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Accepting hid the dialog, so it is shown again for the Esc half.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTest::keyClick(part<QLineEdit>(dialog, "EDT_TITLE"), Qt::Key_Escape);
        // Visibility is checked as well as the result because Rejected is 0, which is also the
        // result of a dialog nobody has answered.
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    // The list as shown (sorted, not in store order) becomes the page; the
    // options and the path are kept in FHTML; the next export opens where
    // the last page went.
    void exportWritesThePageAndTheKeys()
    {
        // The first entry needs escaping in both title and address, the second has no title and
        // the third gives the sort something to move.
        QVERIFY(openWindow(
            {site(QStringLiteral("alpha & <b>"), QStringLiteral("/f/a.url"),
                  QStringLiteral("https://example.com/?a=1&b=\"2\"")),
             site(QString(), QStringLiteral("/f/e.url"), QStringLiteral("http://e.example/")),
             site(QStringLiteral("zeta"), QStringLiteral("/f/z.url"), QStringLiteral("http://z.example/"))}));
        // Descending order is zeta, alpha, then the empty title. That is neither the store order
        // (alpha, empty, zeta) nor its reverse, so a page written from the store would not match.
        w->browseCommands().ListView1ColumnClick(field::Title);  // now descending
        QCOMPARE(w->rows().row(0).fields[field::Title], QStringLiteral("zeta"));

        const QString target = dir->filePath(QStringLiteral("out/links.html"));
        QVERIFY(QDir().mkpath(QFileInfo(target).path()));
        SaveShown shown = exportTo(
            [](TF_HTML* d) {
                // Nothing is stored yet, so these are the defaults: the preset title and the first
                // item of each group.
                QCOMPARE(part<QLineEdit>(*d, "EDT_TITLE")->text(), QStringLiteral("自分専用お気に入り"));
                QCOMPARE(part<RadioGroup>(*d, "RDO_OPEN")->itemIndex(), 0);
                QCOMPARE(part<RadioGroup>(*d, "RDO_KAIGYO")->itemIndex(), 0);
                part<QLineEdit>(*d, "EDT_TITLE")->setText(QStringLiteral("My \"links\""));
                QVERIFY(clickRadio(part<RadioGroup>(*d, "RDO_OPEN"), 1));
            },
            target);
        // With no earlier page the save dialog starts on the desktop with the preset file name.
        QCOMPARE(shown.folder, QDir(desktop).absolutePath());
        QCOMPARE(shown.name, QStringLiteral("bookmk_oi.html"));

        // The second item of RDO_OPEN gives target "_blank" and the first of RDO_KAIGYO the double
        // BR. Escaping covers the page title, the link titles and the addresses, so ?a=1&b="2"
        // becomes ?a=1&amp;b=&quot;2&quot;.
        QCOMPARE(readBytes(target),
                 page({QStringLiteral("<HTML><HEAD>"), QStringLiteral("<TITLE>My &quot;links&quot;</TITLE>"),
                       QStringLiteral("</HEAD><BODY>"), QStringLiteral("■出力範囲■ 全て<BR>"),
                       QStringLiteral("<A HREF=\"http://z.example/\" target=\"_blank\">zeta</A><BR><BR>"),
                       QStringLiteral("<A HREF=\"https://example.com/?a=1&amp;b=&quot;2&quot;\" target=\"_blank\">"
                                      "alpha &amp; &lt;b&gt;</A><BR><BR>"),
                       QStringLiteral("<A HREF=\"http://e.example/\" target=\"_blank\">（タイトルなし）</A><BR><BR>"),
                       QStringLiteral("</BODY></HTML>")}));
        // The settings keep the title as typed; &quot; appears only in the page.
        QCOMPARE(fhtml("TITLE"), QStringLiteral("My \"links\""));
        QCOMPARE(fhtml("OPEN"), QStringLiteral("1"));
        QCOMPARE(fhtml("KAIGYO"), QStringLiteral("0"));
        QCOMPARE(fhtml("FILE"), target);

        // The dialog shows what was kept; the save dialog opens where the page went.
        shown = exportTo(
            [](TF_HTML* d) {
                QCOMPARE(part<QLineEdit>(*d, "EDT_TITLE")->text(), QStringLiteral("My \"links\""));
                QCOMPARE(part<RadioGroup>(*d, "RDO_OPEN")->itemIndex(), 1);
            },
            QString());
        QCOMPARE(shown.folder, QFileInfo(target).absolutePath());
        QCOMPARE(shown.name, QStringLiteral("links.html"));
    }

    // Stored choices above 1 select the second item, below 0 nothing; what
    // the dialog shows is what is saved back and what the page uses.
    void storedChoices_data()
    {
        // stored holds the lines below [FHTML]; open and kaigyo are the item indexes expected both
        // in the dialog and in the file afterwards.
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("open");
        QTest::addColumn<int>("kaigyo");
        // The rest of the link line after target=, which shows both choices at once: the target
        // name follows OPEN and the number of BR tags follows KAIGYO.
        QTest::addColumn<QString>("linkEnd");
        QTest::newRow("defaults") << QByteArray() << 0 << 0 << QStringLiteral("\"_self\">あさひ</A><BR><BR>");
        QTest::newRow("no gap") << QByteArray("KAIGYO=1\r\n") << 0 << 1 << QStringLiteral("\"_self\">あさひ</A><BR>");
        QTest::newRow("OPEN 5 is the second item")
            << QByteArray("OPEN=5\r\n") << 1 << 0 << QStringLiteral("\"_blank\">あさひ</A><BR><BR>");
        // -3 becomes -1, so no button is checked and the target is a bare "_", while 7 is cut to
        // 1.
        QTest::newRow("OPEN -3 and KAIGYO 7")
            << QByteArray("OPEN=-3\r\nKAIGYO=7\r\n") << -1 << 1 << QStringLiteral("\"_\">あさひ</A><BR>");
        // Only index 0 writes the blank line, so with nothing selected the link ends in a single
        // BR.
        QTest::newRow("KAIGYO -1: no gap")
            << QByteArray("KAIGYO=-1\r\n") << 0 << -1 << QStringLiteral("\"_self\">あさひ</A><BR>");
        // Text that is no number and an empty value both read as 0.
        QTest::newRow("no number") << QByteArray("OPEN=x\r\nKAIGYO=\r\n") << 0 << 0
                                   << QStringLiteral("\"_self\">あさひ</A><BR><BR>");
    }
    void storedChoices()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, open);
        QFETCH(int, kaigyo);
        QFETCH(QString, linkEnd);
        // The settings are in place before the window opens, so the program meets them as left by
        // an earlier run.
        writeBytes(iniPath(), "[FHTML]\r\n" + stored);
        // The range names the tab alone, not the weekday that narrowed it.
        QVERIFY(openWindow({site(QStringLiteral("あさひ"), QStringLiteral("/f/1.url"), QStringLiteral("http://a/"),
                                 QStringLiteral("月")),
                            site(QStringLiteral("あおい"), QStringLiteral("/f/2.url"), QStringLiteral("http://b/")),
                            site(QStringLiteral("beta"), QStringLiteral("/f/3.url"), QStringLiteral("http://c/"),
                                 QStringLiteral("月"))}));
        // The tab alone would leave あさひ and あおい, and the weekday alone あさひ and beta. Only both
        // together leave one row, so the count below proves that each filter took effect.
        w->tabStrip().activate(1);
        w->weekdaySelector().findChildren<QRadioButton*>()[2]->click();  // 月
        QCOMPARE(w->rows().rowCount(), 1);

        const QString target = dir->filePath(QStringLiteral("p.html"));
        exportTo(
            [&](TF_HTML* d) {
                QCOMPARE(part<RadioGroup>(*d, "RDO_OPEN")->itemIndex(), open);
                QCOMPARE(part<RadioGroup>(*d, "RDO_KAIGYO")->itemIndex(), kaigyo);
                for (RadioGroup* group : {part<RadioGroup>(*d, "RDO_OPEN"), part<RadioGroup>(*d, "RDO_KAIGYO")}) {
                    // Compares the buttons themselves with the reported index. At -1 no i matches,
                    // so every button has to be unchecked.
                    const QList<QRadioButton*> buttons = group->findChildren<QRadioButton*>();
                    for (int i = 0; i < buttons.size(); ++i)
                        QCOMPARE(buttons[i]->isChecked(), i == group->itemIndex());
                }
            },
            target);
        QCOMPARE(readBytes(target),
                 page({QStringLiteral("<HTML><HEAD>"), QStringLiteral("<TITLE>自分専用お気に入り</TITLE>"),
                       QStringLiteral("</HEAD><BODY>"), QStringLiteral("■出力範囲■ あ<BR>"),
                       QStringLiteral("<A HREF=\"http://a/\" target=") + linkEnd, QStringLiteral("</BODY></HTML>")}));
        // The corrected index is saved, not the stored text: OPEN=5 comes back as 1 and OPEN=-3 as
        // -1. In the first row, where no keys were stored, both are written as 0.
        QCOMPARE(fhtml("OPEN"), QString::number(open));
        QCOMPARE(fhtml("KAIGYO"), QString::number(kaigyo));
    }

    void emptyListOnlyWarns()
    {
        QVERIFY(openWindow({site(QStringLiteral("beta"), QStringLiteral("/f/1.url"), QStringLiteral("http://b/"))}));
        w->tabStrip().activate(1);  // あ: nothing there
        QCOMPARE(w->rows().rowCount(), 0);
        // This answer must not be used. It is there so that an options dialog opening by mistake
        // is closed and fails the check below instead of waiting for input.
        auto html = ModalAnswer::on<TF_HTML>([](TF_HTML* d) { d->reject(); });
        script->expect(ScriptedPrompts::Warning, kEmptyList);
        w->menuItem(QStringLiteral("MN_HTMLO"))->trigger();
        QVERIFY(!html->done());
        // Either no settings file was made or it has no TITLE; the existence test comes first, so
        // a missing file is never read.
        QVERIFY(!QFile::exists(iniPath()) || fhtml("TITLE") == QStringLiteral("<none>"));
    }

    // The program's own files are no page's place: an error box naming the
    // file, the file as it was, and the last page's path kept.
    void refusesTheProgramsOwnFiles()
    {
        QVERIFY(openWindow({site(QStringLiteral("beta"), QStringLiteral("/f/1.url"), QStringLiteral("http://b/"))}));
        const QString dataFile = dir->filePath(QStringLiteral("mizuoidata.txt"));
        for (const QString& own : {dataFile, iniPath()}) {
            // Accepting the options and cancelling the save dialog stores the options without a
            // FILE key. The settings file has to exist for its own round of the loop, which reads
            // its bytes and expects the overwrite question.
            exportTo([](TF_HTML*) {}, QString());  // the settings file exists from here on
            // Read after the export above, not before it: the next export stores the same options
            // again, which leaves the settings file's bytes equal to these.
            const QByteArray before = readBytes(own);
            script->expect(ScriptedPrompts::Error,
                           QStringLiteral("%1 はこのプログラムのファイルのため、書き出し先にできません").arg(own));
            // The save dialog asks before it names an existing file.
            auto overwrite =
                ModalAnswer::on<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
            exportTo([](TF_HTML*) {}, own);
            QVERIFY(overwrite->done());
            QCOMPARE(readBytes(own), before);
            // Neither the cancelled export nor the refused one may leave a path behind.
            QCOMPARE(fhtml("FILE"), QStringLiteral("<none>"));
            // A null override cursor shows that no busy cursor outlives the failed export.
            QVERIFY(!QGuiApplication::overrideCursor());
        }
    }

    // Cancelling the options writes nothing; cancelling the save dialog
    // keeps the options but not the path; a page that cannot be written
    // gives the error box and keeps the old path.
    void cancelsAndFailures()
    {
        // The folder gone is never created, so the stored path names a place that no longer
        // exists. The path is converted to the ANSI code page like other text in the settings
        // file.
        writeBytes(iniPath(),
                   "[FHTML]\r\nFILE=" + platform::toAnsi(dir->filePath(QStringLiteral("gone/old.html"))) + "\r\n");
        QVERIFY(openWindow({site(QStringLiteral("beta"), QStringLiteral("/f/1.url"), QStringLiteral("http://b/"))}));
        // Taken once the window is open, so that anything written during start-up does not count
        // as a change made by the cancelled export.
        const QByteArray ini = readBytes(iniPath());

        // nullptr presses Cancel in the options dialog, and false states that the save dialog must
        // then not appear.
        exportTo(nullptr, QString(), false);
        QCOMPARE(readBytes(iniPath()), ini);

        // A folder that is gone sends the save dialog to the desktop with the old name.
        const SaveShown shown = exportTo([](TF_HTML* d) { part<QLineEdit>(*d, "EDT_TITLE")->setText(QStringLiteral("kept")); }, QString());
        QCOMPARE(shown.folder, QDir(desktop).absolutePath());
        QCOMPARE(shown.name, QStringLiteral("old.html"));
        QCOMPARE(fhtml("TITLE"), QStringLiteral("kept"));
        // The options were stored when the first dialog was accepted, but FILE still holds the old
        // path, even though its folder is gone.
        QCOMPARE(fhtml("FILE"), dir->filePath(QStringLiteral("gone/old.html")));
        QVERIFY(QDir(desktop).isEmpty());

        // The folder missing does not exist, so the file cannot be created. Only the path is
        // looked for in the error message.
        const QString unwritable = dir->filePath(QStringLiteral("missing/new.html"));
        script->expectContaining(ScriptedPrompts::Error, unwritable);
        exportTo([](TF_HTML*) {}, unwritable);
        QVERIFY(!QFile::exists(unwritable));
        QCOMPARE(fhtml("FILE"), dir->filePath(QStringLiteral("gone/old.html")));
        QVERIFY(!QGuiApplication::overrideCursor());
    }
};

// QTEST_MAIN supplies main() with a QApplication, which the widgets need. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(ExportCommandTest)
#include "export_command_test.moc"
