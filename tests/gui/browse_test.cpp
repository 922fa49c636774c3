// Import, sorting, search, opening sites and view options through the window.
#include "app/tf_main.h"
#include "platform/launcher.h"
#include "store/ini_file.h"
#include "support/helper_checks.h"
#include "support/recording_launcher.h"
#include "support/window_fixture.h"
#include "widgets/tab_strip.h"

#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QAbstractButton>
#include <QTreeView>
#include <QtTest>

namespace {

// The same question as for a bookmark file, here asked by the menu item MN_IE, which reads the
// shortcuts in the Favorites folder directly. A changed line break or blank would no longer match.
const QString kImportQuestion = QStringLiteral(
    "現在ご利用中(ログオン中)のユーザー様の\r\n\r\nMS-インターネットエクスプローラ(TM)"
    "の　お気に入り\r\n\r\nを取り込みますか？\r\n");

}  // namespace

// init writes a store of five entries and a settings file, and start opens the window on them.
// Tests that need other files write them before start; tests of a restart close the window and
// call start again in the same folder. Most checks read the rows of the list, since the order
// shown is what sorting and searching change.
class BrowseTest : public QObject, WindowFixture {
    Q_OBJECT

private:
    QByteArray savedHome;

    // Waits until the window is really on the screen, because the tests click at positions taken
    // from the header and the list, and these are settled only once the window is laid out.
    [[nodiscard]] bool start()
    {
        VERIFY_OR_FALSE(startWindow());
        VERIFY_OR_FALSE(QTest::qWaitForWindowExposed(w.get()));
        return true;
    }
    // Reads the rows as the list has them now, after tab, sort and search, and not the order of
    // the store.
    QStringList shown(int f = field::Title) const
    {
        QStringList out;
        for (const ListRow& row : w->rows().rows())
            out << row.fields[f];
        return out;
    }
    // Writes the least a shortcut needs, making the folders on the way: "Sub/Yak.url" also creates
    // Favorites/Sub. HOME is the test folder here, so this is where the import looks.
    void putShortcut(const QString& relative, const QString& url)
    {
        const QString path = dir->filePath(QStringLiteral("Favorites/") + relative);
        QDir().mkpath(QFileInfo(path).path());
        writeBytes(path, "[InternetShortcut]\r\nURL=" + url.toUtf8() + "\r\n");
    }
    void clickHeader(int column)
    {
        QHeaderView* header = w->listView().header();
        // The middle of the section, since a press near its edge would resize the column instead
        // of sorting. A column 50 px wide that starts at 50 is clicked at 75. The position is that
        // of the viewport, so scrolling is already counted in.
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }
    // The entry of the row takes the address, the row following the store.
    void setUrlOfRow(int row, const QString& url)
    {
        // The row is turned into its entry id first, because rows move with each sort while the
        // step needs the entry.
        w->store().apply({StoreStep::setFields({{w->rows().row(row).entryId, field::Url, url}})});
    }

    // Leaves exactly these rows selected. The Rows flag takes the whole line, and the current row
    // is not moved, as a click by the user would do.
    void select(const std::vector<int>& rows)
    {
        w->listView().clearSelection();
        for (int r : rows)
            w->listView().selectionModel()->select(w->rows().index(r, 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    void searchFor(const QString& text)
    {
        // setEditText starts no search; it is the Return key sent to the edit field that does.
        w->searchBox().setEditText(text);
        QTest::keyClick(w->searchBox().lineEdit(), Qt::Key_Return);
    }

private slots:
    void init()
    {
        openFolder();
        savedHome = qgetenv("HOME");
        qputenv("HOME", dir->path().toUtf8());
        // The titles mix upper and lower case, Latin and kana, and the paths run the other way
        // than the titles in places, so that sorting by title and by path gives different lists.
        writeStore(dir->path(), {
                                    makeEntry(QStringLiteral("beta"), QStringLiteral("/f/1.url")),
                                    makeEntry(QStringLiteral("Alpha news"), QStringLiteral("/f/2.url")),
                                    makeEntry(QStringLiteral("あさひ"), QStringLiteral("/f/3.url")),
                                    makeEntry(QStringLiteral("NEWS daily"), QStringLiteral("/f/4.url")),
                                    makeEntry(QStringLiteral("かもめ"), QStringLiteral("/f/5.url")),
                                });
        // A user's settings without column widths: every column 50 px,
        // the path column shown.
        writeBytes(dir->filePath(QStringLiteral("vuvure.ini")), "[OPT]\r\n");
    }

    void cleanup()
    {
        const QStringList problems = closeFolder();
        qputenv("HOME", savedHome);
        // Comes after HOME is put back, since a failing check returns at once.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    void importAddsNewShortcutsAndRefillsTheList()
    {
        putShortcut(QStringLiteral("Zoo.url"), QStringLiteral("http://zoo/"));
        putShortcut(QStringLiteral("Sub/Yak.url"), QStringLiteral("http://yak/"));
        // A file without the .url ending that must not be taken in: the import below still counts
        // 2 files and 1 folder.
        putShortcut(QStringLiteral(".hidden"), QStringLiteral("http://hidden/"));
        QVERIFY(start());

        // Answered No: the five entries stay as they are.
        script->expect(ScriptedPrompts::Confirm, kImportQuestion, false);
        w->menuItem(QStringLiteral("MN_IE"))->trigger();
        QCOMPARE(w->store().entryCount(), 5);

        script->expect(ScriptedPrompts::Confirm, kImportQuestion, true);
        w->menuItem(QStringLiteral("MN_IE"))->trigger();
        // The question opens with the focus on No, so a hasty Enter imports nothing.
        QVERIFY(script->lastFocusOnNo());
        QCOMPARE(w->store().entryCount(), 7);
        QCOMPARE(w->statusText(), QStringLiteral("終了．．．2件取込み　IE側：ファイル:2 フォルダ:1"));
        QVERIFY(shown().contains(QStringLiteral("Yak")));
        QVERIFY(!w->progressBar().isVisible());
        const int yak = w->store().findEntry(dir->filePath(QStringLiteral("Favorites/Sub/Yak.url")));
        // The folder of the entry is its path below Favorites, without the file name.
        QCOMPARE(w->store().field(yak, field::Folder), QStringLiteral("Sub"));
        QCOMPARE(w->store().field(yak, field::Url), QStringLiteral("http://yak/"));

        // Once more with nothing new. The 2 files and 1 folder are still counted, but their paths
        // are already in the store, so 0 are taken in.
        script->expect(ScriptedPrompts::Confirm, kImportQuestion, true);
        w->menuItem(QStringLiteral("MN_IE"))->trigger();
        QCOMPARE(w->statusText(), QStringLiteral("終了．．．0件取込み　IE側：ファイル:2 フォルダ:1"));
    }

    void importWithoutFavoritesFolderWarns()
    {
        QVERIFY(start());
        script->expect(ScriptedPrompts::Confirm, kImportQuestion, true);
        // The folder is looked for after the question has been answered with Yes, so both prompts
        // come, in this order.
        script->expect(ScriptedPrompts::Warning, noFavoritesFolderWarning(dir->filePath(QStringLiteral("Favorites"))));
        w->menuItem(QStringLiteral("MN_IE"))->trigger();
        QCOMPARE(w->store().entryCount(), 5);
    }

    void headerClicksSortPerTabAndSurviveARestart()
    {
        QVERIFY(start());
        // The order at the start is by title without regard to case: by plain character codes
        // "NEWS daily" would come before "beta".
        QCOMPARE(shown(), QStringList({"Alpha news", "beta", "NEWS daily", "あさひ", "かもめ"}));
        clickHeader(field::FilePath);
        // Sort ids as seen in these tests: 0 is the title ascending, 1 the title descending, 2 and
        // 3 the path ascending and descending. A second click on the same header turns the order
        // round, so 2 becomes 3.
        QCOMPARE(w->tabSortIds()[0], 2);
        clickHeader(field::FilePath);
        QCOMPARE(w->tabSortIds()[0], 3);
        QCOMPARE(shown(field::FilePath), QStringList({"/f/5.url", "/f/4.url", "/f/3.url", "/f/2.url", "/f/1.url"}));

        QTest::mouseClick(w->tabStrip().tab(2), Qt::LeftButton);  // か
        // This tab is sorted by title already, so one click turns it to descending, id 1, and tab
        // 0 keeps its own id 3.
        clickHeader(0);
        QCOMPARE(w->tabSortIds()[2], 1);
        QTest::mouseClick(w->tabStrip().tab(0), Qt::LeftButton);
        QCOMPARE(shown(field::FilePath).first(), QStringLiteral("/f/5.url"));  // the tab's own sort again

        // The window has to be closed before start opens the next one on the same folder; the ids
        // of both tabs must then come back from the files.
        QVERIFY(w->close());
        QVERIFY(start());
        QCOMPARE(w->tabSortIds()[0], 3);
        QCOMPARE(w->tabSortIds()[2], 1);
        QCOMPARE(shown(field::FilePath).first(), QStringLiteral("/f/5.url"));
    }

    void sortingKeepsTheSelectionOnItsRows()
    {
        QVERIFY(start());
        select({0});     // "Alpha news"
        clickHeader(0);  // title descending
        // After the click "Alpha news" has moved away from row 0. A selection kept by row number
        // would now lie on another title.
        const std::vector<int> selected = w->selectedRows();
        QCOMPARE(selected.size(), size_t(1));
        QCOMPARE(w->rows().row(selected[0]).fields[field::Title], QStringLiteral("Alpha news"));
    }

    void enterSearchesOnceAndMovesMatchesUp()
    {
        QVERIFY(start());
        searchFor(QStringLiteral("news"));
        // Both titles contain the text, whatever its case. They move above "beta" and keep their
        // order among themselves.
        QCOMPARE(shown().mid(0, 2), QStringList({"Alpha news", "NEWS daily"}));
        QCOMPARE(w->selectedRows(), (std::vector<int>{0, 1}));
        QCOMPARE(w->statusText(), QStringLiteral(" 2件見つかりました"));
        // One item for one Enter: had the combo box added the text on its own as well, there would
        // be two.
        QCOMPARE(w->searchBox().count(), 1);
        // Moving the matches up does not count as a sort, so the tab keeps the id it had.
        QCOMPARE(w->tabSortIds()[0], 0);

        searchFor(QStringLiteral("NEWS"));  // same text in other case: no second item
        QCOMPARE(w->searchBox().count(), 1);
        // Enter may reach the combo box itself rather than its edit field.
        w->searchBox().setEditText(QStringLiteral("daily"));
        QTest::keyClick(&w->searchBox(), Qt::Key_Return);
        QCOMPARE(w->statusText(), QStringLiteral(" 1件見つかりました"));
        QCOMPARE(w->searchBox().count(), 2);
        searchFor(QStringLiteral("zzz"));
        QCOMPARE(w->statusText(), QStringLiteral("タイトルに　zzz　が含まれる項目はありませんでした"));
        QVERIFY(w->selectedRows().empty());
        // The newest text goes to the top of the list, even when the search found nothing.
        QCOMPARE(w->searchBox().itemText(0), QStringLiteral("zzz"));

        // A rebuild restores the sort; the active tab's own button rebuilds nothing.
        QTest::mouseClick(w->tabStrip().tab(11), Qt::LeftButton);
        QTest::mouseClick(w->tabStrip().tab(0), Qt::LeftButton);
        QCOMPARE(shown().first(), QStringLiteral("Alpha news"));
        QCOMPARE(shown().at(1), QStringLiteral("beta"));
    }

    // The two options of the settings dialog, read from the file at each
    // search: folding on by default, addresses only when asked for.
    void searchFollowsItsOptions()
    {
        // The same word in half-width and in full-width katakana, and a third entry that has it in
        // Latin letters in its address alone.
        Entry morphe = makeEntry(QStringLiteral("ﾓﾙﾌｪのお気に入り"), QStringLiteral("/f/1.url"));
        Entry diary = makeEntry(QStringLiteral("モルフェ日記"), QStringLiteral("/f/2.url"));
        Entry weather = makeEntry(QStringLiteral("天気"), QStringLiteral("/f/3.url"));
        weather[field::Url] = QStringLiteral("https://morphe.example/");
        writeStore(dir->path(), {morphe, diary, weather});
        QVERIFY(start());
        const QString ini = dir->filePath(QStringLiteral("vuvure.ini"));
        // With folding, the hiragana text finds both katakana titles; without it, only the title
        // in the very same script is found. The full-width Latin text needs both options,
        // SEARCH_URL to look at the address and folding to match the letters. "Morphe" finds the
        // address even with folding off, so case is ignored either way.
        const struct {
            QByteArray options;
            const char* text;
            QStringList found;
        } cases[] = {
            {"", "もるふぇ", {"ﾓﾙﾌｪのお気に入り", "モルフェ日記"}},
            {"", "ＭＯＲＰＨＥ", {}},
            {"SEARCH_FOLD=0\r\n", "もるふぇ", {}},
            {"SEARCH_FOLD=0\r\n", "モルフェ", {"モルフェ日記"}},
            {"SEARCH_URL=1\r\n", "ＭＯＲＰＨＥ", {"天気"}},
            {"SEARCH_FOLD=0\r\nSEARCH_URL=1\r\n", "ＭＯＲＰＨＥ", {}},
            {"SEARCH_FOLD=0\r\nSEARCH_URL=1\r\n", "Morphe", {"天気"}},
        };
        for (const auto& c : cases) {
            // The whole file is replaced while the window is open, so no option is left over from
            // the case before, and the next search has to read the file again.
            writeBytes(ini, "[OPT]\r\n" + c.options);
            searchFor(QString::fromUtf8(c.text));
            QStringList selected;
            for (int r : w->selectedRows())
                selected << w->rows().row(r).fields[field::Title];
            QCOMPARE(selected, c.found);
            // The matches must also be the first rows. When nothing is found both sides are empty
            // lists.
            QCOMPARE(shown().mid(0, int(c.found.size())), c.found);
        }
    }

    void searchEdgeCases()
    {
        QVERIFY(start());
        // Empty text brings the warning and adds nothing to the list of past searches.
        script->expect(ScriptedPrompts::Warning, QStringLiteral("タイトルで検索したい言葉を入力して下さい"));
        searchFor(QString());
        QCOMPARE(w->searchBox().count(), 0);

        QTest::mouseClick(w->tabStrip().tab(3), Qt::LeftButton);  // さ: no rows
        const QString before = w->statusText();
        // The warning for empty text comes on a tab without rows too.
        script->expect(ScriptedPrompts::Warning, QStringLiteral("タイトルで検索したい言葉を入力して下さい"));
        QTest::mouseClick(&w->searchButton(), Qt::LeftButton);
        // On a tab without rows the text is still remembered, but no result is reported: the
        // status line keeps what it said.
        searchFor(QStringLiteral("abc"));
        QCOMPARE(w->searchBox().count(), 1);
        QCOMPARE(w->statusText(), before);

        w->menuItem(QStringLiteral("MN_RIREKI_CL"))->trigger();
        QCOMPARE(w->searchBox().count(), 0);
        QCOMPARE(w->searchBox().currentText(), QString());
        QVERIFY(w->close());
        // After the list of past searches was cleared, closing the window must not leave old texts
        // in its file.
        QCOMPARE(readBytes(dir->filePath(QStringLiteral("mizuoiri.txt"))), QByteArray());
    }

    void openingSites()
    {
        // Takes the place of the real launcher for the whole test, so that no browser starts and
        // the addresses can be read back.
        RecordingLauncher launcher;
        QVERIFY(start());
        script->expect(ScriptedPrompts::Warning, QStringLiteral("項目(Webサイト)を選択して下さい"));
        w->menuItem(QStringLiteral("POP_LOOK"))->trigger();
        QVERIFY(launcher.opened.isEmpty());

        // Selected in the order 3, 1, 4, yet one site is opened and it is "beta" in row 1: the
        // topmost selected row counts, not the one chosen first.
        select({3, 1, 4});
        w->menuItem(QStringLiteral("POP_LOOK"))->trigger();
        QCOMPARE(launcher.opened, QStringList({"https://example.com/beta"}));

        // A double-click close to the lower edge of the list opens the selected site as well. The
        // check waits for it, since the opening may come after the click has returned.
        QTest::mouseDClick(w->listView().viewport(), Qt::LeftButton, {},
                           QPoint(5, w->listView().viewport()->height() - 3));
        QTRY_COMPARE(launcher.opened.size(), 2);

        w->menuItem(QStringLiteral("POP_MFOX"))->trigger();
        QCOMPARE(launcher.started, QStringList({"firefox.exe | https://example.com/beta"}));

        // Text that is no address is refused, never started.
        setUrlOfRow(1, QStringLiteral("--remote-debugging-port=1"));
        select({1});
        script->expectContaining(ScriptedPrompts::Error, QStringLiteral("--remote-debugging-port=1"));
        w->menuItem(QStringLiteral("POP_LOOK"))->trigger();
        script->expectContaining(ScriptedPrompts::Error, QStringLiteral("--remote-debugging-port=1"));
        w->menuItem(QStringLiteral("POP_CHRO"))->trigger();
        // Still the 2 openings and 1 start from before, so neither refused command got through.
        QCOMPARE(launcher.opened.size(), 2);
        QCOMPARE(launcher.started.size(), 1);
    }

    // Addresses every browser opens although they are not strictly valid
    // reach the opener and the browser entries as a browser would send
    // them; text without a scheme is still refused.
    void addressesAsABrowserTakesThem()
    {
        RecordingLauncher launcher;
        QVERIFY(start());
        struct Case {
            const char* url;
            const char* handed;  // empty: refused
        };
        // The bar becomes %7C and the blank %20; blanks at the ends go, and a % that starts no
        // escape becomes %25. A Japanese host turns into its xn-- form and a Japanese path into
        // the percent escapes of its UTF-8 bytes. The last three have no usable scheme: a bare
        // host, a text that looks like an option, and a drive path.
        const Case cases[] = {
            {"https://fonts.example/css?family=Roboto|Lato", "https://fonts.example/css?family=Roboto%7CLato"},
            {"http://example.com/a b", "http://example.com/a%20b"},
            {" http://example.com/50%/x ", "http://example.com/50%25/x"},
            {"http://例え.jp/パス", "http://xn--r8jz45g.jp/%E3%83%91%E3%82%B9"},
            {"example.com/a b", ""},
            {"-a b", ""},
            {"c:/x y", ""},
        };
        for (const Case& c : cases) {
            const QString url = QString::fromUtf8(c.url);
            const QString handed = QString::fromUtf8(c.handed);
            setUrlOfRow(1, url);
            select({1});
            // One launcher serves all cases, so its lists are emptied before each.
            launcher.opened.clear();
            launcher.started.clear();
            if (handed.isEmpty()) {
                // Two errors are expected because two commands follow, and each of them refuses
                // the address by itself.
                script->expectContaining(ScriptedPrompts::Error, url);
                script->expectContaining(ScriptedPrompts::Error, url);
            }
            w->menuItem(QStringLiteral("POP_LOOK"))->trigger();
            w->menuItem(QStringLiteral("POP_MFOX"))->trigger();
            if (handed.isEmpty()) {
                QVERIFY2(launcher.opened.isEmpty() && launcher.started.isEmpty(), c.url);
                continue;
            }
            QCOMPARE(launcher.opened, QStringList({handed}));
            QCOMPARE(launcher.started, QStringList({QStringLiteral("firefox.exe | ") + handed}));
            // The double-click is the third way to open a site and must hand over the same changed
            // address, which makes two openings in the list.
            QTest::mouseDClick(w->listView().viewport(), Qt::LeftButton, {},
                               QPoint(5, w->listView().viewport()->height() - 3));
            QTRY_COMPARE(launcher.opened, QStringList({handed, handed}));
        }
    }

    void fontSizeIsSavedAtOnce()
    {
        QVERIFY(start());
        w->menuItem(QStringLiteral("MN_FS14"))->trigger();
        QCOMPARE(w->listView().font().pointSize(), 14);
        QCOMPARE(w->checkedFontSizeItem(), w->menuItem(QStringLiteral("MN_FS14")));
        // Read from the settings file while the window is still open, so the size was not kept
        // back until closing. The value is the name of the menu item.
        QCOMPARE(IniFile(w->files().settingsFile()).readString("OPT", "LIST_FS", ""), QStringLiteral("MN_FS14"));
        // Choosing the size already set must leave its item checked and not switch it off.
        w->menuItem(QStringLiteral("MN_FS14"))->trigger();
        QCOMPARE(w->checkedFontSizeItem(), w->menuItem(QStringLiteral("MN_FS14")));
    }

    void columnWidthsBackToTheirInitialValues()
    {
        QVERIFY(start());
        script->expect(ScriptedPrompts::Confirm, QStringLiteral("リストの列幅を初期値に戻しますか？"), false);
        w->menuItem(QStringLiteral("MN_DEF_COL"))->trigger();
        // After No the column keeps the 50 px that a settings file without widths gives it.
        QCOMPARE(w->columnWidth(0), 50);
        script->expect(ScriptedPrompts::Confirm, QStringLiteral("リストの列幅を初期値に戻しますか？"), true);
        w->menuItem(QStringLiteral("MN_DEF_COL"))->trigger();
        QVERIFY(w->close());
        const IniFile ini(w->files().settingsFile());
        // Columns 1 and 9 go back to width 0 and are not seen, although the path column was shown
        // before. The default of -1 in the check keeps a missing key from passing as such a 0.
        const int expected[] = {165, 0, 153, 27, 125, 45, 92, 58, 45, 0};
        for (int c = 0; c < 10; ++c)
            QCOMPARE(ini.readInteger("COL", QString::number(c), -1), expected[c]);
    }
};

QTEST_MAIN(BrowseTest)
#include "browse_test.moc"
