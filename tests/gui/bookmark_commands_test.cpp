// The bookmark file items of the 設定 menu, with scripted file dialogs: a
// small export read into shortcuts and entries with the report box, every
// entry written out, and files that may not be read or written refused with
// nothing written.
#include "app/tf_main.h"
#include "bookmarks/bookmark_file.h"
#include "store/text_file.h"
#include "support/helper_checks.h"
#include "support/modal_dialog.h"
#include "support/window_fixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

namespace {

// The full text of the question, line breaks and full-width blank included, because expect takes
// the whole message. The import asks it after the file has passed as a bookmark file, so a refused
// file never gets this far.
const QString kImportQuestion = QStringLiteral(
    "現在ご利用中(ログオン中)のユーザー様の\r\n\r\n"
    "MS-インターネットエクスプローラ(TM)の　お気に入り\r\n\r\n"
    "を取り込みますか？\r\n");

// Three links with three outcomes: one at the top level, one inside the folder ニュース, and a
// javascript: one that no shortcut can be written for. The counts in the report and the paths in
// the tests follow from these three. refusedOrDeclinedImportWritesNothing also compares its bytes
// with this constant to tell its two cases apart.
const QByteArray kSmallExport =
    "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
    "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
    "<DL><p>\n"
    "<DT><A HREF=\"https://example.com/\" ADD_DATE=\"1600000000\">Example</A>\n"
    "<DT><H3>ニュース</H3>\n"
    "<DL><p>\n"
    "<DT><A HREF=\"http://news.example.jp/top\">今日のニュース</A>\n"
    "<DT><A HREF=\"javascript:void(0)\">Bookmarklet</A>\n"
    "</DL><p>\n"
    "</DL><p>\n";

}  // namespace

// Each test runs the real menu item in a window over a fresh folder, with HOME turned to a folder
// inside it, so that Favorites is the test's own. Expected prompts have to be queued before run,
// because the menu item returns only after its dialogs have closed.
class BookmarkCommandsTest : public QObject, WindowFixture {
    Q_OBJECT

private:
    // HOME belongs to the whole process, so the value found by init is put back by cleanup.
    QByteArray savedHome;

    QString home() const { return dir->filePath(QStringLiteral("home")); }
    // Without an argument this is the folder itself with no slash at its end, as the import's
    // report prints it; "Example.url" gives <folder>/home/Favorites/Example.url.
    QString favorites(const QString& relative = {}) const
    {
        const QString root = home() + QStringLiteral("/Favorites");
        return relative.isEmpty() ? root : root + QLatin1Char('/') + relative;
    }
    QString dataFile() const { return dir->filePath(QStringLiteral("mizuoidata.txt")); }

    // Chooses path in the next file dialog (cancels it when empty) and runs
    // the menu item.
    [[nodiscard]] bool run(const char* item, const QString& path)
    {
        // Set up before the trigger below: the file dialog runs its own event loop inside
        // trigger(), and nothing after that call could answer it any more.
        auto answer = ModalAnswer::on<QFileDialog>([&](QFileDialog* dialog) {
            if (path.isEmpty()) {
                dialog->reject();
                return;
            }
            // fileNameEdit is the name field inside Qt's own file dialog, so the path goes in as
            // if typed. A native dialog would have no such child.
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
            // QFileDialog::accept is protected while QDialog::accept is public; being virtual, the
            // call through the base still reaches the file dialog's version.
            static_cast<QDialog*>(dialog)->accept();  // the dialog's own checks run
        });
        w->menuItem(QString::fromLatin1(item))->trigger();
        // If no file dialog came up, run gives false and the QVERIFY around the call ends the
        // test.
        VERIFY_OR_FALSE(answer->done());
        return true;
    }
    // One field of all entries in the order of the store, which need not be the order of the rows
    // shown.
    QStringList stored(int f) const
    {
        QStringList texts;
        for (int e = 0; e < w->store().entryCount(); ++e)
            texts << w->store().field(e, f);
        return texts;
    }

private slots:
    void init()
    {
        openFolder();
        savedHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home()));
        // Only the home folder is made here. Favorites is left out on purpose, since the tests
        // check whether the import makes it.
        QVERIFY(QDir().mkpath(home()));
    }
    void cleanup()
    {
        const QStringList problems = closeFolder();
        qputenv("HOME", savedHome);
        // Checked last, because a failed check leaves the function and HOME must be back by then.
        VERIFY_NO_PROMPT_PROBLEMS(problems);
    }

    void importWritesShortcutsAndTakesThemIn()
    {
        QVERIFY(openWindow({}));
        const QString file = dir->filePath(QStringLiteral("small.html"));
        writeBytes(file, kSmallExport);
        QVERIFY(!QFileInfo::exists(favorites()));  // a new user has no Favorites folder yet

        script->expect(ScriptedPrompts::Confirm, kImportQuestion);
        // The numbers add up: 3 links read are 2 files written and 1 link skipped for its
        // javascript: address, and the 2 files become 2 entries.
        script->expect(ScriptedPrompts::Information,
                       QStringLiteral("読み込んだリンク: 3\r\n書き込んだファイル: 2 (%1)\r\n追加した項目: 2\r\n"
                                      "飛ばしたリンク: 1\r\n  http/https 以外のアドレス (javascript:): 1")
                           .arg(favorites()));
        QVERIFY(run("MN_BM_IMPORT", file));

        QCOMPARE(QDir(favorites()).entryList(QDir::Files), QStringList{"Example.url"});
        QCOMPARE(QDir(favorites(QStringLiteral("ニュース"))).entryList(QDir::Files), QStringList{"今日のニュース.url"});
        QCOMPARE(stored(field::Url), (QStringList{"https://example.com/", "http://news.example.jp/top"}));
        QCOMPARE(stored(field::FilePath), (QStringList{favorites(QStringLiteral("Example.url")),
                                                       favorites(QStringLiteral("ニュース/今日のニュース.url"))}));
        QCOMPARE(w->rows().rowCount(), 2);
        QVERIFY(w->statusText().startsWith(QStringLiteral("終了．．．2件取込み")));

        // The same file again: everything is there already.
        script->expect(ScriptedPrompts::Confirm, kImportQuestion);
        // Both http links now meet a shortcut of the same name and address, so nothing is written
        // or added and the store stays at 2 entries.
        script->expectContaining(ScriptedPrompts::Information,
                                 QStringLiteral("同じ名前とアドレスのショートカットが既にある: 2"));
        QVERIFY(run("MN_BM_IMPORT", file));
        QCOMPARE(w->store().entryCount(), 2);
    }

    // The shortcuts written and the entries they brought are one step:
    // taken back, both go (the folders made for them stay); done again,
    // both come back byte for byte.
    void importIsOneStepToTakeBack()
    {
        QVERIFY(openWindow({}));
        const QString file = dir->filePath(QStringLiteral("small.html"));
        writeBytes(file, kSmallExport);
        script->expect(ScriptedPrompts::Confirm, kImportQuestion);
        script->expectContaining(ScriptedPrompts::Information, QStringLiteral("追加した項目: 2"));
        QVERIFY(run("MN_BM_IMPORT", file));
        const QString example = favorites(QStringLiteral("Example.url"));
        // Kept to compare with the file that the redo writes again.
        const QByteArray written = readBytes(example);

        QAction* undo = w->menuItem(QStringLiteral("MN_UNDO"));
        // The menu text names the step and its size, so the two shortcuts and two entries count as
        // one step of 2.
        QCOMPARE(undo->text(), QStringLiteral("元に戻す: インポート (2件)"));
        undo->trigger();
        QCOMPARE(w->store().entryCount(), 0);
        QCOMPARE(w->rows().rowCount(), 0);
        QVERIFY(!QFileInfo::exists(example));
        QVERIFY(QDir(favorites(QStringLiteral("ニュース"))).entryList(QDir::Files).isEmpty());

        w->menuItem(QStringLiteral("MN_REDO"))->trigger();
        QCOMPARE(w->store().entryCount(), 2);
        QCOMPARE(w->rows().rowCount(), 2);
        QCOMPARE(readBytes(example), written);
    }

    // A file that is no bookmark file, and a No to the question: the
    // Favorites folder is not even made and the store stays as it was.
    void refusedOrDeclinedImportWritesNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("answer");
        // The page does hold a link, so what gets it refused is the missing
        // NETSCAPE-Bookmark-file-1 line and not a lack of links.
        QTest::newRow("no bookmark file")
            << QByteArray("<html><body><a href=\"http://x/\">x</a></body></html>") << true;
        QTest::newRow("answered No") << kSmallExport << false;
    }
    void refusedOrDeclinedImportWritesNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, answer);
        // One entry is there beforehand, so that a store emptied or added to by mistake would
        // show.
        QVERIFY(openWindow({makeEntry(QStringLiteral("a"), QStringLiteral("/f/a.url"))}));
        const QString file = dir->filePath(QStringLiteral("page.htm"));
        writeBytes(file, bytes);
        // Just one prompt is due in either case: the question for the good file, the error for the
        // other. The answer column of the refused file is therefore not used.
        if (bytes == kSmallExport)
            script->expect(ScriptedPrompts::Confirm, kImportQuestion, answer);
        else
            script->expect(
                ScriptedPrompts::Error,
                QStringLiteral("ネットスケープ形式のブックマークファイル (<!DOCTYPE NETSCAPE-Bookmark-file-1>) "
                               "ではありません: ") +
                    file);
        QVERIFY(run("MN_BM_IMPORT", file));
        QVERIFY(!QFileInfo::exists(favorites()));
        QCOMPARE(stored(field::Title), QStringList{"a"});
    }

    void exportWritesEveryEntry()
    {
        // This path lies under Favorites, so its folder Daily has to appear in the export. The
        // other entry lies elsewhere and is written at the top level, with no folders.
        Entry news = makeEntry(QStringLiteral("ニュース"), favorites(QStringLiteral("Daily/news.url")));
        news[field::Url] = QStringLiteral("http://news.example.jp/");
        QVERIFY(openWindow({makeEntry(QStringLiteral("a"), QStringLiteral("/elsewhere/a.url")), news}));
        w->showTab(12);  // the export takes every entry, not the rows shown
        const QString target = dir->filePath(QStringLiteral("out.html"));
        QVERIFY(run("MN_BM_EXPORT", target));

        QString error;
        // The export is checked through the reader the import uses, so the test depends on what
        // the file says and not on its exact layout.
        const auto written = readBookmarkFile(readFileBytes(target), &error);
        QVERIFY2(written, qPrintable(error));
        QCOMPARE(written->links.size(), size_t(2));
        QCOMPARE(written->links[0].title, QStringLiteral("a"));
        QCOMPARE(written->links[0].folders, QStringList());
        QCOMPARE(written->links[1].url, QStringLiteral("http://news.example.jp/"));
        QCOMPARE(written->links[1].folders, QStringList{"Daily"});
        QCOMPARE(w->statusText(), QStringLiteral("書出し終了．．．2件"));
    }

    void exportWritesDeepEntriesAtTheLimitAndSaysHowMany()
    {
        // Deep and kMaxBookmarkDepth times /d make one folder more than the limit: with a limit of
        // 3 it would be Deep/d/d/d, four folders.
        QString deep = QStringLiteral("Deep");
        for (int i = 0; i < kMaxBookmarkDepth; ++i)
            deep += QStringLiteral("/d");
        QVERIFY(openWindow({makeEntry(QStringLiteral("deep"), favorites(deep + QStringLiteral("/deep.url"))),
                            makeEntry(QStringLiteral("top"), favorites(QStringLiteral("top.url")))}));
        const QString target = dir->filePath(QStringLiteral("out.html"));
        QVERIFY(run("MN_BM_EXPORT", target));
        const auto written = readBookmarkFile(readFileBytes(target));
        QVERIFY(written);
        QCOMPARE(written->links.size(), size_t(2));
        QCOMPARE(written->links[0].title, QStringLiteral("deep"));
        // The link is kept and its folders are cut to the limit; it is not dropped.
        QCOMPARE(written->links[0].folders.size(), kMaxBookmarkDepth);
        // Both entries count as written, and the 1 is the deep entry alone, since top.url lies
        // directly in Favorites.
        QCOMPARE(w->statusText(),
                 QStringLiteral("書出し終了．．．2件　フォルダが深すぎる項目: 1 (%1 段目のフォルダに書き出しました)")
                     .arg(kMaxBookmarkDepth));
    }

    void exportNeverReplacesTheProgramsFiles()
    {
        QVERIFY(openWindow({makeEntry(QStringLiteral("a"), QStringLiteral("/f/a.url"))}));
        const QByteArray before = readFileBytes(dataFile());
        script->expect(ScriptedPrompts::Error,
                       QStringLiteral("%1 はこのプログラムのファイルのため、書き出し先にできません").arg(dataFile()));
        // The target exists, so the file dialog asks whether to replace it. Yes is clicked there,
        // which leaves the refusal to the program itself.
        auto overwrite = ModalAnswer::on<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
        QVERIFY(run("MN_BM_EXPORT", dataFile()));
        QCOMPARE(readFileBytes(dataFile()), before);
    }
};

QTEST_MAIN(BookmarkCommandsTest)
#include "bookmark_commands_test.moc"
