// Start-up, closing and the menus of the main window.
#include "app/tf_main.h"
#include "browse/view_options.h"
#include "commands/window_settings.h"
#include "platform/desktop.h"
#include "store/ini_file.h"
#include "support/window_fixture.h"
#include "widgets/tab_strip.h"

#include <QComboBox>
#include <QDirIterator>
#include <QHeaderView>
#include <QMenu>
#include <QTreeView>
#include <QWindow>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

// Each test starts in a temporary program folder with a data file of one entry, writes the
// settings it needs, and then builds TF_MAIN. FormCreate reads the files and returns false when
// the program should end; close() or FormCloseQuery writes them back. Tests that check written
// files often keep the window in a block of its own, so it is gone before the files are read.
class MainWindowTest : public QObject, ProgramFolderFixture {
    Q_OBJECT

private:
    QString path(const char* name) const { return dir->filePath(QString::fromUtf8(name)); }
    // Replaces the whole settings file. It takes effect only if written before FormCreate, which
    // reads it.
    void writeIni(const QByteArray& text) { writeBytes(path("vuvure.ini"), text); }
    // The widths of the ten columns as one value, so a test can compare them in a single check.
    static std::array<int, 10> columnWidths(const TF_MAIN& w)
    {
        std::array<int, 10> widths{};
        for (int c = 0; c < 10; ++c)
            widths[c] = w.columnWidth(c);
        return widths;
    }
    // Names in the top level of the folder, directories included. Hidden files and the contents of
    // subfolders are left out; everything() covers those.
    QStringList files() const { return QDir(dir->path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot); }

private slots:
    void init()
    {
        openFolder();
        writeStore(dir->path(), {makeEntry(QStringLiteral("あさひ"), QStringLiteral("/f/a.url"))});
    }

    // Prompts that did not go as scripted are joined into the failure message, one per line.
    void cleanup()
    {
        const QStringList problems = closeFolder();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // What a start with a data file but no settings file gives, read straight after FormCreate and
    // without showing the window.
    void defaultsWithoutSettingsFile()
    {
        TF_MAIN w(dir->path());
        QVERIFY(w.FormCreate());
        QCOMPARE(w.windowTitle(), QStringLiteral("ﾓﾙﾌｪのお気に入り"));
        // The icon comes with the program, so a copy that is not installed
        // (no icon theme holds it) shows it too.
        for (int size : {16, 32, 48})
            QCOMPARE(w.windowIcon().pixmap(size).size(), QSize(size, size));
        QCOMPARE(w.frameGeometry(), QRect(24, 24, 750, 474));
        QCOMPARE(w.windowState(), Qt::WindowNoState);
        QCOMPARE(columnWidths(w), kInitialColumnWidths);
        QCOMPARE(w.tabStrip().currentIndex(), 0);
        // An array initialised with {} holds zeros: no tab has a stored sort order.
        QCOMPARE(w.tabSortIds(), (std::array<int, kTabCount>{}));
        QCOMPARE(w.checkedFontSizeItem(), w.menuItem(QStringLiteral("MN_FS10")));
        QCOMPARE(w.listView().font().pointSize(), 10);
        QVERIFY(!w.menuItem(QStringLiteral("MN_TAIGAI_ERR"))->isChecked());
        QCOMPARE(w.initialColor(), QStringLiteral("clWindow"));
        // The program names used when the settings have none for a browser.
        QCOMPARE(w.browserProgram(w.menuItem(QStringLiteral("POP_CHRO"))), QStringLiteral("chrome.exe"));
        QCOMPARE(w.browserProgram(w.menuItem(QStringLiteral("POP_IEXP"))), QStringLiteral("iexplore.exe"));
        QCOMPARE(w.browserProgram(w.menuItem(QStringLiteral("POP_MFOX"))), QStringLiteral("firefox.exe"));
        QCOMPARE(w.statusText(), QStringLiteral(" 1件"));
        QCOMPARE(w.store().entryCount(), 1);
    }

    // A start without a settings file writes one that holds the widths of
    // "列幅を初期値にする"; a settings file of the user's, with or without
    // widths, is read and left as it is.
    void firstSettingsFile_data()
    {
        // An empty array stands for "no file", so the row for an empty file uses one space
        // instead.
        QTest::addColumn<QByteArray>("settings");  // empty: no file
        QTest::addColumn<int>("width");            // of every column; 0: the initial widths
        QTest::newRow("no settings file") << QByteArray() << 0;
        // A file that exists but lacks widths gives 50 for each column, not the initial widths.
        // Those come only with a start that finds no file.
        QTest::newRow("no column widths") << QByteArray("[Form]\r\nLEFT=30\r\n") << 50;
        QTest::newRow("an empty file") << QByteArray(" ") << 50;
        QTest::newRow("the user's widths") << QByteArray(
                                                  "[COL]\r\n0=70\r\n1=70\r\n2=70\r\n3=70\r\n4=70\r\n"
                                                  "5=70\r\n6=70\r\n7=70\r\n8=70\r\n9=70\r\n")
                                           << 70;
    }
    void firstSettingsFile()
    {
        QFETCH(QByteArray, settings);
        QFETCH(int, width);
        if (!settings.isEmpty())
            writeIni(settings);
        TF_MAIN w(dir->path());
        QVERIFY(w.FormCreate());
        // A width of 0 in the data selects kInitialColumnWidths; any other number is expected in
        // all ten columns.
        std::array<int, 10> expected{};
        expected.fill(width);
        QCOMPARE(columnWidths(w), width ? expected : kInitialColumnWidths);
        if (settings.isEmpty()) {
            // The widths are compared with literal numbers, so a change to kInitialColumnWidths is
            // noticed here. A missing key would read as -1 and spoil the text.
            const IniFile ini(path("vuvure.ini"));
            QStringList written;
            for (int c = 0; c < 10; ++c)
                written << QString::number(ini.readInteger("COL", QString::number(c), -1));
            QCOMPARE(written.join(u' '), QStringLiteral("165 0 153 27 125 45 92 58 45 0"));
            QCOMPARE(ini.toLines().first(), QStringLiteral("[COL]"));  // nothing else
            QCOMPARE(ini.toLines().size(), 12);
        } else {
            // Compared byte for byte: reading the settings must not rewrite them, not even to add
            // missing widths.
            QCOMPARE(readBytes(path("vuvure.ini")), settings);
        }
    }

    void settingsAreReadAndOutOfRangeValuesFallBack_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("sortId3");
        QTest::addColumn<QString>("fontItem");
        QTest::addColumn<bool>("option");
        QTest::addColumn<int>("column2");
        // A number may be written in hexadecimal, so 0x5 reads as 5. A width of 0 is valid and
        // keeps the column hidden.
        QTest::newRow("valid") << QByteArray(
                                      "[OPT]\nLAST_TAB=3\nLIST_FS=MN_FS14\nTAIGAI_ERR=1\n"
                                      "[SORT_ID]\nTabSh3=0x5\n[COL]\n2=0\n")
                               << 3 << 5 << "MN_FS14" << true << 0;
        // Each value falls back on its own: tab 14 to 0, the unknown font item to MN_FS10, "x" to
        // off, sort id 20 to 0, and the width "abc" to 50.
        QTest::newRow("out of range") << QByteArray(
                                             "[OPT]\nLAST_TAB=14\nLIST_FS=MN_FS8\nTAIGAI_ERR=x\n"
                                             "[SORT_ID]\nTabSh3=20\n[COL]\n2=abc\n")
                                      << 0 << 0 << "MN_FS10" << false << 50;
        // Negative numbers are refused in the same way: tab and sort id become 0, and the width
        // becomes 50 rather than 0.
        QTest::newRow("negative") << QByteArray("[opt]\nlast_tab=-1\n[SORT_ID]\nTabSh3=-1\n[COL]\n2=-5\n") << 0 << 0
                                  << "MN_FS10" << false << 50;
    }

    void settingsAreReadAndOutOfRangeValuesFallBack()
    {
        QFETCH(QByteArray, ini);
        writeIni(ini);
        TF_MAIN w(dir->path());
        QVERIFY(w.FormCreate());
        // QTEST compares with the column of that name in the current data row, so the expected
        // values need no QFETCH.
        QTEST(w.tabStrip().currentIndex(), "tab");
        QTEST(w.tabSortIds()[3], "sortId3");
        QTEST(w.checkedFontSizeItem()->objectName(), "fontItem");
        QTEST(w.menuItem(QStringLiteral("MN_TAIGAI_ERR"))->isChecked(), "option");
        QTEST(w.columnWidth(2), "column2");
    }

    void maximisedStateUsesTheWorkArea()
    {
        // The file holds bounds of its own next to STATE=2. The window must come up maximised with
        // the work area as its normal size, not with these bounds.
        writeIni("[Form]\nSTATE=2\nLEFT=300\nTOP=300\nWIDTH=400\nHEIGHT=300\n");
        TF_MAIN w(dir->path());
        QVERIFY(w.FormCreate());
        w.show();
        QVERIFY(w.isMaximized());
        // The frame is asked for after show(), when the window has a platform window behind it.
        // normalGeometry leaves the frame out, so its margins are added before the comparison with
        // the work area.
        const QMargins frame = w.windowHandle()->frameMargins();
        QCOMPARE(w.normalGeometry().marginsAdded(frame), platform::workArea());
    }

    void minimisedStateKeepsTheStoredBounds()
    {
        writeIni("[Form]\nSTATE=1\nLEFT=30\nTOP=40\nWIDTH=500\nHEIGHT=400\n");
        TF_MAIN w(dir->path());
        QVERIFY(w.FormCreate());
        // Tested as a flag, since a window state can combine several.
        QVERIFY(w.windowState() & Qt::WindowMinimized);
        // The stored numbers describe the window with its frame, so they are compared with
        // frameGeometry.
        QCOMPARE(w.frameGeometry(), QRect(30, 40, 500, 400));
    }

    void boundsSurviveShowingAndClosing_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QRect>("bounds");
        QTest::newRow("defaults") << QByteArray() << QRect(24, 24, 750, 474);
        QTest::newRow("stored") << QByteArray("[Form]\nLEFT=100\nTOP=80\nWIDTH=760\nHEIGHT=520\n")
                                << QRect(100, 80, 760, 520);
        // LEFT=0 and TOP=0 are real positions. Taken for missing values they would turn into the
        // default 24.
        QTest::newRow("at the origin") << QByteArray("[Form]\nLEFT=0\nTOP=0\nWIDTH=320\nHEIGHT=240\n")
                                       << QRect(0, 0, 320, 240);
    }

    // Read at start-up, shown, closed unmoved: the same outer bounds are
    // written back, however the platform's frame becomes known.
    void boundsSurviveShowingAndClosing()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QRect, bounds);
        // For the "defaults" row no file is written, so the bounds come from the program and not
        // from settings.
        if (!ini.isEmpty())
            writeIni(ini);
        {
            TF_MAIN w(dir->path());
            QVERIFY(w.FormCreate());
            w.show();
            // The platform may report the frame only once the window is on screen, so the bounds
            // are checked after that.
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QCOMPARE(w.frameGeometry(), bounds);
            QVERIFY(w.close());
        }
        const IniFile written(path("vuvure.ini"));
        // A default of -1 keeps a missing key from passing as a stored position, above all in the
        // row that expects 0.
        const QRect stored(written.readInteger("Form", "LEFT", -1), written.readInteger("Form", "TOP", -1),
                           written.readInteger("Form", "WIDTH", -1), written.readInteger("Form", "HEIGHT", -1));
        QCOMPARE(stored, bounds);
    }

    void closingWritesEverythingAndKeepsUnknownKeys()
    {
        // A comment and a section the program does not know stand before its own section. The
        // check on [Mine] later shows that saving updates the file and does not start a new one.
        writeIni("; comment\n[Mine]\nKeep=yes\n[Form]\nLEFT=30\nTOP=40\nWIDTH=500\nHEIGHT=400\n");
        {
            TF_MAIN w(dir->path());
            QVERIFY(w.FormCreate());
            w.show();
            // For a top-level window move() places the frame's corner, so LEFT and TOP are
            // expected to be exactly 60 and 70.
            w.move(60, 70);
            setColumnWidth(w.listView(), 0, 120);
            // A hidden column has to be stored as 0. The read further down uses -1 as default to
            // tell that from a missing key.
            setColumnWidth(w.listView(), 9, 0);
            w.tabSortIds()[4] = 7;
            w.tabStrip().setCurrentIndex(4);
            w.menuItem(QStringLiteral("MN_TAIGAI_ERR"))->setChecked(true);
            w.searchBox().addItems({QStringLiteral("天気"), QStringLiteral("news")});
            w.store().setField(0, field::Title, QStringLiteral("あさひ2"));
            // FormCloseQuery does the saving and returns whether the window may close. Called
            // directly, it leaves the window open until the block ends.
            QVERIFY(w.FormCloseQuery());
        }
        const IniFile ini(path("vuvure.ini"));
        QCOMPARE(ini.readString("Mine", "Keep", ""), QStringLiteral("yes"));
        QCOMPARE(ini.readInteger("Form", "LEFT", 0), 60);
        QCOMPARE(ini.readInteger("Form", "TOP", 0), 70);
        // Moving the window does not change its size: the width is still the 500 that was read.
        QCOMPARE(ini.readInteger("Form", "WIDTH", 0), 500);
        QCOMPARE(ini.readInteger("COL", "0", 0), 120);
        QCOMPARE(ini.readInteger("COL", "9", -1), 0);
        QCOMPARE(ini.readInteger("SORT_ID", "TabSh4", 0), 7);
        QCOMPARE(ini.readInteger("OPT", "LAST_TAB", 0), 4);
        QVERIFY(ini.readBool("OPT", "TAIGAI_ERR", false));
        // A window in its normal state writes no STATE key at all.
        QVERIFY(!ini.valueExists("Form", "STATE"));
        QCOMPARE(loadSearchHistory(path("mizuoiri.txt")), QStringList({"天気", "news"}));

        // The next start sees the same state.
        TF_MAIN again(dir->path());
        // A second window on the same folder reads back what the first wrote: the title from the
        // data file, tab and sort id from the settings, and the two searches from the history
        // file.
        QVERIFY(again.FormCreate());
        QCOMPARE(again.store().field(0, field::Title), QStringLiteral("あさひ2"));
        QCOMPARE(again.tabStrip().currentIndex(), 4);
        QCOMPARE(again.tabSortIds()[4], 7);
        QCOMPARE(again.searchBox().count(), 2);
        QVERIFY(again.FormCloseQuery());
    }

    // Closing while maximised must not store the size of the screen as the window's own. The
    // bounds in the file stay as they were, while the other settings are still saved.
    void closingMaximisedKeepsTheStoredBounds()
    {
        writeIni("[Form]\nLEFT=30\nTOP=40\nWIDTH=500\nHEIGHT=400\n");
        {
            TF_MAIN w(dir->path());
            QVERIFY(w.FormCreate());
            w.showMaximized();
            // A change unrelated to the bounds, to show that the settings were written at all.
            setColumnWidth(w.listView(), 3, 77);
            QVERIFY(w.close());
        }
        const IniFile ini(path("vuvure.ini"));
        QCOMPARE(ini.readInteger("Form", "LEFT", 0), 30);
        QCOMPARE(ini.readInteger("Form", "TOP", 0), 40);
        QCOMPARE(ini.readInteger("Form", "WIDTH", 0), 500);
        QCOMPARE(ini.readInteger("Form", "HEIGHT", 0), 400);
        QCOMPARE(ini.readInteger("COL", "3", 0), 77);
    }

    void missingDataFileEndsWithoutWriting()
    {
        QFile::remove(path("mizuoidata.txt"));
        script->expect(ScriptedPrompts::Warning, QStringLiteral("mizuoidata.txt が見つからないので終了します"));
        TF_MAIN w(dir->path());
        QVERIFY(!w.FormCreate());
        // Closing is allowed after a failed start, but nothing may be saved. An empty list written
        // now would look like a valid data file at the next start.
        QVERIFY(w.FormCloseQuery());
        // The folder is empty: neither a data file nor a first settings file was made.
        QCOMPARE(files(), QStringList());
    }

    // With backups kept, the warning names the newest that can be restored
    // and the command line that puts it back; the damaged one is passed over.
    void missingDataFileNamesTheBackupToRestore()
    {
        QDir(dir->path()).mkpath(QStringLiteral("backup"));
        // The good backup is a copy of the data file, so it has to be made before that file is
        // removed.
        writeBytes(path("backup/mizuoidata-20261216-091500.txt"), readBytes(path("mizuoidata.txt")));
        // The damaged backup is one minute newer and contains a zero byte. The length is given
        // because the text would otherwise end at that byte: 'a', the zero, 'b', CR and LF make 5.
        writeBytes(path("backup/mizuoidata-20261216-091600.txt"), QByteArray("a\0b\r\n", 5));
        QFile::remove(path("mizuoidata.txt"));
        // The damaged backup keeps its place in the numbering. It is the newest and takes number
        // 1, so the good one is restored with 2. Date, time and entry count in the message belong
        // to the good one.
        script->expect(ScriptedPrompts::Warning,
                       QStringLiteral("mizuoidata.txt が見つからないので終了します\r\n\r\n"
                                      "バックアップ mizuoidata-20261216-091500.txt (2026/12/16 09:15:00、1 件) "
                                      "が残っています。\r\nvuvure --restore-backup 2 で戻せます"));
        TF_MAIN w(dir->path());
        QVERIFY(!w.FormCreate());
        QVERIFY(w.FormCloseQuery());
        // Only the backup folder is left. Naming a backup does not restore it.
        QCOMPARE(files(), QStringList{QStringLiteral("backup")});
    }

    void unreadableDataFileEndsWithoutWriting()
    {
        QFile::remove(path("mizuoidata.txt"));
        // A folder with the data file's name: it exists, so the file is not missing, yet it cannot
        // be read. That leads to an error prompt instead of the warning for a missing file.
        QDir(dir->path()).mkdir(QStringLiteral("mizuoidata.txt"));
        script->expectContaining(ScriptedPrompts::Error, QStringLiteral("mizuoidata.txt"));
        TF_MAIN w(dir->path());
        QVERIFY(!w.FormCreate());
        QVERIFY(w.close());
        // The folder must still be there, neither replaced by a data file nor joined by a settings
        // file.
        QCOMPARE(files(), QStringList({"mizuoidata.txt"}));
        QVERIFY(QFileInfo(path("mizuoidata.txt")).isDir());
    }

    // An installed program's files in the user's data folder below dir.
    platform::ProgramFiles installedFiles() const { return {true, path("data/vuvure/"), path("share/"), path("lib/")}; }
    QStringList everything() const
    {
        // Walks all levels and includes hidden files, so a leftover temporary file would show up
        // too. The paths are sorted because the iterator promises no order.
        QStringList found;
        QDirIterator it(dir->path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found << QDir(dir->path()).relativeFilePath(it.next());
        found.sort();
        return found;
    }

    void installedFirstStartOpensAnEmptyListAndClosesIntoTheUsersFolder()
    {
        // dir holds a portable data file of one entry, which is not the
        // installed program's and stays untouched.
        const QByteArray portable = readBytes(path("mizuoidata.txt"));
        // The data folder does not exist yet. For an installed program that means a new user: the
        // start creates the folder and goes on with an empty list, where a portable start without
        // a data file would end.
        TF_MAIN w(installedFiles());
        QVERIFY(w.FormCreate());
        // The new user's first window has the columns of "列幅を初期値にする".
        QVERIFY(QFile::exists(path("data/vuvure/vuvure.ini")));
        QCOMPARE(columnWidths(w), kInitialColumnWidths);
        w.show();
        QCOMPARE(w.rows().rowCount(), 0);
        QCOMPARE(w.statusText(), QStringLiteral(" 0件"));
        QVERIFY(w.close());
        // Only the two files that must exist are looked for, so others in the folder do not
        // matter.
        const QStringList written = QDir(path("data/vuvure")).entryList(QDir::Files);
        QVERIFY2(written.contains(QStringLiteral("mizuoidata.txt")) && written.contains(QStringLiteral("vuvure.ini")),
                 qPrintable(written.join(u' ')));
        QCOMPARE(readBytes(path("mizuoidata.txt")), portable);
    }

    void installedDataFolderThatCannotBeMadeEndsWithoutWriting()
    {
        // A plain file stands where the parent of data/vuvure should be, so the folder cannot be
        // created.
        writeBytes(path("data"), "a file where the data home should be");
        // Taken after the obstacle is in place. The comparison at the end then shows that the
        // failed start left nothing behind, on any level.
        const QStringList before = everything();
        script->expectContaining(ScriptedPrompts::Error, path("data/vuvure"));
        TF_MAIN w(installedFiles());
        QVERIFY(!w.FormCreate());
        QVERIFY(w.close());
        QCOMPARE(everything(), before);
    }

    void failedWriteAtClosingKeepsTheWindowAndTheOldFile()
    {
        writeStore(dir->path(), {makeEntry(QStringLiteral("old"), QStringLiteral("/f/old.url"))});
        const QByteArray before = readBytes(path("mizuoidata.txt"));
        TF_MAIN w(dir->path());
        QVERIFY(w.FormCreate());
        // The first start has just written this file. It is kept to show that the failed close
        // does not touch it.
        const QByteArray firstSettings = readBytes(path("vuvure.ini"));
        w.show();
        // The titles and paths alone come to at least 15 characters for each of the 200 entries,
        // about 3000 together, well beyond the limit of 512 bytes set below.
        for (int i = 0; i < 200; ++i)
            w.store().appendEntry(makeEntry(QStringLiteral("new%1").arg(i), QStringLiteral("/f/new%1.url").arg(i)));

        // A full disk: writes beyond a few bytes fail.
        script->expectContaining(ScriptedPrompts::Error, QStringLiteral("mizuoidata.txt"));
        // Going over the file size limit raises this signal, which by default ends the process.
        // With the signal ignored, the write call fails with an error, which is what the program
        // has to handle.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit tight = saved;
        // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
        // afterwards.
        tight.rlim_cur = 512;
        setrlimit(RLIMIT_FSIZE, &tight);
        const bool closed = w.close();
        // Restored before the checks. A failing QVERIFY leaves the function at once, and the limit
        // would then stay in force for the tests that follow.
        setrlimit(RLIMIT_FSIZE, &saved);

        QVERIFY(!closed);
        // The close was refused, so the window and the unsaved entries in it are still there for
        // another attempt.
        QVERIFY(w.isVisible());
        QCOMPARE(readBytes(path("mizuoidata.txt")), before);
        QCOMPARE(readBytes(path("vuvure.ini")), firstSettings);  // later steps are not done
        QVERIFY(w.close());                                      // with room again, closing goes through
    }

    void editMenuCopiesThePopupMenu()
    {
        TF_MAIN w(dir->path());
        QVERIFY(w.FormCreate());
        // The 22 actions are undo, redo, a separator and 19 copies of the popup menu's entries.
        QList<QAction*> copies = w.menu(QStringLiteral("MN_EDIT"))->actions();
        // Undo and redo come first, with nothing yet to do, then a separator.
        QCOMPARE(copies.size(), 22);
        QCOMPARE(copies[0]->objectName(), QStringLiteral("MN_UNDO"));
        QCOMPARE(copies[0]->text(), QStringLiteral("元に戻す"));
        QCOMPARE(copies[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(copies[1]->objectName(), QStringLiteral("MN_REDO"));
        QCOMPARE(copies[1]->text(), QStringLiteral("やり直し"));
        // Redo has two shortcuts, so the whole list is compared; shortcut() would return only the
        // first.
        QCOMPARE(copies[1]->shortcuts(),
                 (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}));
        QVERIFY(!copies[0]->isEnabled() && !copies[1]->isEnabled());
        QVERIFY(copies[2]->isSeparator());
        // Drops undo, redo and the separator. From here on copies[i] belongs to names[i].
        copies = copies.mid(3);
        const QStringList names = {"POP_LOOK",  "POP_CHRO",    "POP_IEXP",  "POP_MFOX",     "N15",
                                   "POP_TOKU",  "N4",          "POP_YOUBI", "POP_YOUBI_CL", "N7",
                                   "N12",       "POP_COL_CHG", "N9",        "POP_TAIGAI",   "N3",
                                   "POP_FOL_M", "POP_TL_CHG",  "N8",        "POP_DELETE"};
        QCOMPARE(copies.size(), names.size());
        for (int i = 0; i < names.size(); ++i) {
            // A copy is named after its original with "neo" in front, so both can be found by name
            // in the same window. The separators have names too.
            QCOMPARE(copies[i]->objectName(), QStringLiteral("neo") + names[i]);
            // Positions 1 to 3 are the browser entries, which are hidden; the others are visible.
            QCOMPARE(copies[i]->isVisible(), i < 1 || i > 3);
            const auto* original = w.findChild<QObject*>(names[i]);
            QVERIFY2(original, qPrintable(names[i]));
        }
        QCOMPARE(copies[2]->text(), QStringLiteral("Internet Explorerで見る"));
        QCOMPARE(copies[13]->text(), QStringLiteral("対象外　のオンオフ (全取得用)"));
        QVERIFY(copies[4]->isSeparator());
        QCOMPARE(copies[18]->text(), QStringLiteral("削除..."));
        QCOMPARE(copies[18]->shortcut(), QKeySequence(Qt::Key_Delete));
        // Delete belongs to the copy alone. Qt treats a shortcut held by two active actions of a
        // window as ambiguous and triggers neither.
        QCOMPARE(w.menuItem(QStringLiteral("POP_DELETE"))->shortcut(), QKeySequence());
        // Position 10 is N12, the colour menu. A submenu is copied with its entries, and these get
        // the "neo" names as well.
        const QList<QAction*> colourCopies = copies[10]->menu()->actions();
        QCOMPARE(colourCopies.size(), 4);
        QCOMPARE(colourCopies[3]->text(), QStringLiteral("初期色にする"));
        QCOMPARE(colourCopies[3]->objectName(), QStringLiteral("neoPOP_INI_CLR"));
        QCOMPARE(copies[7]->menu()->actions().size(), 7);
        // The copy of the colour menu has no default entry, although the original N12 has one, as
        // checked below.
        QCOMPARE(copies[10]->menu()->defaultAction(), nullptr);
        QCOMPARE(copies[0]->text(), QStringLiteral("見る"));

        QCOMPARE(w.menu(QStringLiteral("PopupMenu1"))->defaultAction(), w.menuItem(QStringLiteral("POP_LOOK")));
        QCOMPARE(w.menu(QStringLiteral("N12"))->defaultAction(), w.menuItem(QStringLiteral("POP_INI_CLR")));
        QCOMPARE(w.menu(QStringLiteral("N2"))->defaultAction(), w.menuItem(QStringLiteral("MN_FS10")));
        QVERIFY(!w.menuItem(QStringLiteral("POP_CHRO"))->isVisible() &&
                !w.menuItem(QStringLiteral("POP_IEXP"))->isVisible() &&
                !w.menuItem(QStringLiteral("POP_MFOX"))->isVisible());
        QVERIFY(w.menuItem(QStringLiteral("Exit1"))->isEnabled());
    }

    void browserEntriesTakeTheirStoredPositions_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QString>("chromeCaption");
        // Without stored positions the popup shows the browsers in the reverse of their design
        // order, and Chrome has an empty caption.
        QTest::newRow("absent") << QByteArray() << QStringList({"POP_MFOX", "POP_IEXP", "POP_CHRO"}) << QString();
        // The "-J" keys give the positions, counted from 0 below the first entry, and the "-N" key
        // the caption. The three positions here turn the default order round.
        QTest::newRow("stored") << QByteArray(
                                       "[FILNM]\nCHRO-N=Chrome\nCHRO=/usr/bin/chromium\nCHRO-J=0\n"
                                       "IEXP-J=1\nMFOX-J=2\n")
                                << QStringList({"POP_CHRO", "POP_IEXP", "POP_MFOX"}) << QStringLiteral("Chrome");
    }

    void browserEntriesTakeTheirStoredPositions()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QStringList, order);
        writeIni(ini);
        TF_MAIN w(dir->path());
        QVERIFY(w.FormCreate());
        const QList<QAction*> items = w.menu(QStringLiteral("PopupMenu1"))->actions();
        // The entry for looking at a site stays on top. The browsers are sorted among themselves
        // in places 1 to 3.
        QCOMPARE(items[0], w.menuItem(QStringLiteral("POP_LOOK")));
        QCOMPARE((QStringList{items[1]->objectName(), items[2]->objectName(), items[3]->objectName()}), order);
        QTEST(w.menuItem(QStringLiteral("POP_CHRO"))->text(), "chromeCaption");
        // The Edit menu keeps the design order and captions.
        QCOMPARE(w.menu(QStringLiteral("MN_EDIT"))->actions()[4]->text(), QStringLiteral("Google Chromeで見る"));
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
