// "ブラウザから取込..." of the 設定 menu on a home folder made by the test:
// the dialog lists every profile with the default of the browser used last
// selected, OK asks with the counts and imports, the report box follows; no
// profile says where it looked; the empty list's hint line comes and goes.
#include "app/tf_main.h"
#include "bookmarks/browser_dialog.h"
#include "support/helper_checks.h"
#include "support/modal_dialog.h"
#include "support/places_fixture.h"
#include "support/window_fixture.h"
#include "support/dialog_part.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

// Builds a home folder with browser profiles inside the test folder and runs the browser import
// through its menu item. init() redirects the environment before a window exists, makeProfiles()
// adds the browser data for the tests that need it, and cleanup() restores the environment. The
// dialog is modal, so trigger() returns only after it has closed: the ModalAnswer that works in it
// and the expected prompts have to be set up beforehand. The tests then compare the dialog's rows,
// the texts of the prompts, the store and the files below Favorites.
class BrowserImportTest : public QObject, WindowFixture {
    Q_OBJECT

private:
    QByteArray savedHome;
    // Null when the variable was not set at all. cleanup() then leaves it unset instead of
    // creating an empty one.
    QByteArray savedConfig;

    // Without an argument this is the home folder itself, with "Favorites" the folder of that name
    // in it. Home is a subfolder, which keeps it apart from files lying directly in the test
    // folder.
    QString home(const QString& relative = {}) const
    {
        const QString root = dir->filePath(QStringLiteral("home"));
        return relative.isEmpty() ? root : root + QLatin1Char('/') + relative;
    }
    QString favorites() const { return home(QStringLiteral("Favorites")); }
    QString firefoxProfile() const { return home(QStringLiteral(".mozilla/firefox/Profiles/x1.default-release")); }

    // Firefox, used last, with its profile of two links and a separator, and
    // an older Chromium profile.
    [[nodiscard]] bool makeProfiles()
    {
        QDir().mkpath(firefoxProfile());
        // With IsRelative=1 the Path counts from the folder of profiles.ini, so it has to lead to
        // the same folder as firefoxProfile().
        writeBytes(home(QStringLiteral(".mozilla/firefox/profiles.ini")),
                   "[Profile0]\nName=default-release\nIsRelative=1\nPath=Profiles/x1.default-release\nDefault=1\n");
        {
            // The block ends the fixture's life here, so it no longer holds the database when the
            // window reads it.
            PlacesFixture places(firefoxProfile() + QStringLiteral("/places.sqlite"));
            places.bookmark(PlacesFixture::kToolbar, QStringLiteral("Example"), QStringLiteral("https://example.com/"));
            places.separator(PlacesFixture::kMenu);
            places.bookmark(PlacesFixture::kMenu, QStringLiteral("ニュース"),
                            QStringLiteral("http://news.example.jp/"));
        }
        const QString chromium = home(QStringLiteral(".config/chromium/Default"));
        QDir().mkpath(chromium);
        writeBytes(chromium + QStringLiteral("/Bookmarks"), R"({"roots":{"other":{"type":"folder","children":[]}}})");
        // setFileTime() needs an open file, and ReadWrite keeps the content where WriteOnly alone
        // would empty it. Thirty days back makes Chromium the older one, so the Firefox data
        // written just now counts as used last.
        QFile old(chromium + QStringLiteral("/Bookmarks"));
        VERIFY_OR_FALSE(old.open(QIODevice::ReadWrite));
        VERIFY_OR_FALSE(old.setFileTime(QDateTime::currentDateTime().addDays(-30), QFileDevice::FileModificationTime));
        return true;
    }

    // The label stays findable while hidden, so tests ask for isVisible() and not for null.
    QLabel* hint() const { return w->findChild<QLabel*>(QStringLiteral("EmptyHint")); }

private slots:
    // A value of XDG_CONFIG_HOME from the surrounding system would lead the search for profiles
    // out of the test's home, so it is removed and not only HOME replaced.
    void init()
    {
        openFolder();
        savedHome = qgetenv("HOME");
        savedConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(home()));
        qunsetenv("XDG_CONFIG_HOME");
        QVERIFY(QDir().mkpath(home()));
    }
    // The variables are restored before the problems are checked, so a failing check cannot leave
    // them changed for the next test.
    void cleanup()
    {
        const QStringList problems = closeFolder();
        qputenv("HOME", savedHome);
        if (!savedConfig.isNull())
            qputenv("XDG_CONFIG_HOME", savedConfig);
        VERIFY_NO_PROMPT_PROBLEMS(problems);
    }

    void theDefaultOfTheBrowserUsedLastIsOfferedAndImported()
    {
        QVERIFY(makeProfiles());
        QVERIFY(openWindow({}));
        QVERIFY(hint()->isVisible());
        QVERIFY(hint()->text().contains(QStringLiteral("ブラウザから取込...")));

        QStringList rows;
        // Both start values are ones the checks below reject, so a lambda that never ran cannot
        // pass.
        int selected = -2;
        bool okWithout = true;
        // Inside the dialog the values are only collected and compared after trigger(). A failing
        // QCOMPARE here would leave just the lambda, and the dialog would stay open.
        auto answer = ModalAnswer::on<BrowserDialog>([&](BrowserDialog* dialog) {
            for (int r = 0; r < part<QTreeWidget>(*dialog, "ProfileList")->topLevelItemCount(); ++r) {
                const QTreeWidgetItem* item = part<QTreeWidget>(*dialog, "ProfileList")->topLevelItem(r);
                rows << QStringList{item->text(0), item->text(1), item->text(2), item->text(3)}.join(QLatin1Char('|'));
            }
            selected = dialog->chosen();
            part<QTreeWidget>(*dialog, "ProfileList")->clearSelection();  // OK follows the selection
            okWithout = part<QPushButton>(*dialog, "OKBtn")->isEnabled();
            // A row has to be selected again, since click() on a disabled button does nothing and
            // the dialog would not close. chosen() serves as the row number.
            part<QTreeWidget>(*dialog, "ProfileList")->setCurrentItem(part<QTreeWidget>(*dialog, "ProfileList")->topLevelItem(selected));
            part<QPushButton>(*dialog, "OKBtn")->click();
        });
        // The profile holds two links and a separator: 2 to write, 0 present, 1 skipped. The
        // report afterwards counts the separator among those read, so 3 = 2 written + 1 skipped.
        script->expect(ScriptedPrompts::Confirm,
                       QStringLiteral("Firefox のプロファイル「default-release」のブックマークを\r\n"
                                      "お気に入りフォルダ (%1) に取り込みますか？\r\n\r\n"
                                      "書き込むショートカット: 2\r\n既にあるもの: 0\r\n飛ばすもの: 1")
                           .arg(favorites()));
        script->expect(ScriptedPrompts::Information,
                       QStringLiteral("読み込んだリンク: 3\r\n書き込んだファイル: 2 (%1)\r\n追加した項目: 2\r\n"
                                      "飛ばしたリンク: 1\r\n  区切り線: 1")
                           .arg(favorites()));
        w->menuItem(QStringLiteral("MN_BROWSER_IMPORT"))->trigger();
        QVERIFY(answer->done());
        // A row reads browser, profile, number of links and folder. Firefox shows 2 because the
        // separator does not count here, and Chromium's empty folder gives 0.
        QCOMPARE(rows, (QStringList{QStringLiteral("Firefox|default-release (既定)|2|") + firefoxProfile(),
                                    QStringLiteral("Chromium|Default (既定)|0|") + home(".config/chromium/Default")}));
        QCOMPARE(selected, 0);
        QVERIFY(!okWithout);
        QCOMPARE(w->store().entryCount(), 2);
        // The toolbar's links go into a subfolder of their own below Favorites.
        QVERIFY(QFileInfo::exists(favorites() + QStringLiteral("/Bookmarks Toolbar/Example.url")));
        QVERIFY(!hint()->isVisible());  // gone with the first entry

        // Again: the question says everything is there, and No writes nothing.
        auto again = ModalAnswer::on<BrowserDialog>([](BrowserDialog* dialog) { part<QPushButton>(*dialog, "OKBtn")->click(); });
        // Now both links exist, so 0 are to be written and 2 are there, while the separator is
        // skipped as before. The answer is No, so no report is expected.
        script->expect(ScriptedPrompts::Confirm,
                       QStringLiteral("Firefox のプロファイル「default-release」のブックマークを\r\n"
                                      "お気に入りフォルダ (%1) に取り込みますか？\r\n\r\n"
                                      "書き込むショートカット: 0\r\n既にあるもの: 2\r\n飛ばすもの: 1")
                           .arg(favorites()),
                       false);
        w->menuItem(QStringLiteral("MN_BROWSER_IMPORT"))->trigger();
        QVERIFY(again->done());
        QCOMPARE(w->store().entryCount(), 2);
    }

    // The database is overwritten with bytes that are no SQLite file. The profile is still listed,
    // with a text in place of the number. Cancel brings no prompt at all, OK an error that names
    // the file.
    void cancelOrAnUnreadableProfileWritesNothing()
    {
        QVERIFY(makeProfiles());
        writeBytes(firefoxProfile() + QStringLiteral("/places.sqlite"), "damaged");
        QVERIFY(openWindow({}));
        auto cancel = ModalAnswer::on<BrowserDialog>([](BrowserDialog* dialog) { part<QPushButton>(*dialog, "CancelBtn")->click(); });
        w->menuItem(QStringLiteral("MN_BROWSER_IMPORT"))->trigger();
        QVERIFY(cancel->done());

        QString count;
        auto ok = ModalAnswer::on<BrowserDialog>([&](BrowserDialog* dialog) {
            count = part<QTreeWidget>(*dialog, "ProfileList")->topLevelItem(0)->text(2);
            part<QPushButton>(*dialog, "OKBtn")->click();
        });
        script->expectContaining(ScriptedPrompts::Error, firefoxProfile() + QStringLiteral("/places.sqlite"));
        w->menuItem(QStringLiteral("MN_BROWSER_IMPORT"))->trigger();
        QVERIFY(ok->done());
        QCOMPARE(count, QStringLiteral("読めません"));
        // Not even the empty folder may appear, which holds for the cancelled run as well as for
        // the failed one.
        QVERIFY(!QFileInfo::exists(favorites()));
        QCOMPARE(w->store().entryCount(), 0);
    }

    // makeProfiles() is left out, so the home folder is empty and the message lists the folders
    // searched, in order. The window starts with one entry, so the hint is hidden from the
    // beginning.
    void noProfileSaysWhereItLooked()
    {
        QVERIFY(openWindow({makeEntry(QStringLiteral("a"), QStringLiteral("/f/a.url"))}));
        QVERIFY(!hint()->isVisible());
        script->expectContaining(ScriptedPrompts::Information,
                                 QStringLiteral("ブラウザのプロファイルが見つかりません。\r\n\r\n探したフォルダ:\r\n") +
                                     home(QStringLiteral(".config/mozilla/firefox")) + QStringLiteral("\r\n") +
                                     home(QStringLiteral(".mozilla/firefox")));
        w->menuItem(QStringLiteral("MN_BROWSER_IMPORT"))->trigger();
    }

    void theItemFollowsTheBookmarkFileImport()
    {
        QVERIFY(openWindow({}));
        const QList<QAction*> items = w->findChild<QMenu*>(QStringLiteral("T1"))->actions();
        const qsizetype at = items.indexOf(w->menuItem(QStringLiteral("MN_BM_IMPORT")));
        // Were the item missing, at would be -1 and at + 1 would quietly compare the first item of
        // the menu. value() gives null past the end, so a missing successor fails the comparison
        // instead of reading beyond the list.
        QVERIFY(at >= 0);
        QCOMPARE(items.value(at + 1), w->menuItem(QStringLiteral("MN_BROWSER_IMPORT")));
        QCOMPARE(items.value(at + 1)->text(), QStringLiteral("ブラウザから取込..."));
    }
};

QTEST_MAIN(BrowserImportTest)
#include "browser_import_test.moc"
