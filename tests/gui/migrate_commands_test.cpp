// The old-data import, the help documents and the version window through
// their menu items, with the real outside libraries copied into the test's
// program folder (or a library without the expected function).
#include "app/tf_main.h"
#include "list/list_model.h"
#include "platform/launcher.h"
#include "store/text_file.h"
#include "support/helper_checks.h"
#include "support/modal_dialog.h"
#include "support/recording_launcher.h"
#include "support/store_view.h"
#include "support/window_fixture.h"
#include "widgets/tab_strip.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QtTest>

#include <dlfcn.h>

namespace {

const QString kConfirm = QStringLiteral(
    "旧バージョンのデータを取込みますか？\r\n\r\n"
    "なお、取込みは　上書き　なので現在のデータは　全て削除　されます\r\n\r\nご注意下さい");
// Expected when the chosen file gives no whole entry; the store, the active tab and the rows must
// then be as before.
const QString kNothingImported = QStringLiteral("旧データはゼロ件だったため\r\n取り込まれませんでした");
const QString kFunctionMissing = QStringLiteral("DLL内の関数が見つかりません");

// Start of the closing message. When a short last group was dropped, the tests append a blank line
// and a sentence with the number of lines left over.
const QString kImported = QStringLiteral(
    "旧データを取込みました。保存するために\r\n\r\n"
    "お手数ですがこのソフトを一度終了して下さい");

// The address the launcher is handed for a local file, in its encoded form.
QString fileAddress(const QString& path)
{
    // The encoded form turns Japanese characters into percent escapes, so for "お読み下さい.txt" a plain
    // path would not equal what the launcher received.
    return QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded());
}

// Whether the dynamic loader still holds the library at path.
bool stillLoaded(const QString& path)
{
    // RTLD_NOLOAD only asks: it gives a handle if the library is already resident and null
    // otherwise, without loading it. A handle obtained this way counts as one more reference, so
    // it must be closed again or the probe itself would keep the library loaded.
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

// What the folder dialog of ravodir1 showed.
struct FolderDialogShown {
    // Stays false if the import ended before its folder dialog, which an empty directory alone
    // would not tell.
    bool came = false;
    QString directory;
    QWidget* parent = nullptr;
};

}  // namespace

// Each test gets two temporary folders: dir, the program folder of the fixture, and home, which
// stands in for the user's home. A test puts libraries and old data in place, opens the window,
// scripts the prompts it expects, triggers the menu item and then compares store, tab and rows.
class MigrateCommandsTest : public QObject, WindowFixture {
    Q_OBJECT

private:
    // The environment belongs to the whole process, so the values found at the start are kept here
    // until cleanupTestCase.
    QByteArray savedHome;
    QByteArray savedConfigHome;
    std::unique_ptr<QTemporaryDir> home;

    // The folder the import dialog is expected to open in, below the temporary home. It follows
    // home and not HOME, so it does not move when a test sets HOME to something else.
    QString oldFolder() const { return home->filePath(QStringLiteral("Documents/Mizuhane/vuvure20")); }
    void writeOld(const QStringList& data, const QStringList& ini = {})
    {
        QDir().mkpath(oldFolder());
        writeTextFile(oldFolder() + QStringLiteral("/mizuoidata.txt"), data);
        // Without an ini argument no file is written, and the old data is then read in groups of
        // nine lines; "RETU=10" under [OPT] makes it ten.
        if (!ini.isEmpty())
            writeTextFile(oldFolder() + QStringLiteral("/vuvure.ini"), ini);
    }
    // Puts a built library into the program folder under its outside name.
    [[nodiscard]] bool install(const char* builtPath, const char* name)
    {
        // QFile::copy does not overwrite, so a name can be installed once per program folder. The
        // macro returns false from this helper, and the caller has to wrap the call in QVERIFY to
        // stop the test.
        VERIFY_OR_FALSE(QFile::copy(QString::fromLocal8Bit(builtPath), dir->filePath(QString::fromLatin1(name))));
        return true;
    }
    void trigger(const char* item) { w->menuItem(QString::fromLatin1(item))->trigger(); }

    // Runs the import, whose question the test has answered Yes in the
    // script; the folder dialog is answered with folder, or cancelled when
    // it is empty.
    FolderDialogShown importFrom(const QString& folder)
    {
        FolderDialogShown shown;
        // Must be in place before the trigger, because the modal dialog holds up trigger() until
        // it is answered. The handler writes to shown by reference, so both live until this
        // function returns.
        auto answer = ModalAnswer::on<QFileDialog>([&](QFileDialog* dialog) {
            shown.came = true;
            // Read before setDirectory below, which would replace the folder the program
            // suggested.
            shown.directory = dialog->directory().absolutePath();
            shown.parent = dialog->parentWidget();
            if (folder.isEmpty()) {
                dialog->reject();
            } else {
                dialog->setDirectory(folder);
                // Called through the base class the function is still virtual, so QFileDialog's
                // own acceptance runs.
                static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept is protected
            }
        });
        trigger("MN_OLD_IMP");
        return shown;
    }

    // A window on two entries with the tab "か" active.
    [[nodiscard]] bool openOnTwoEntries()
    {
        VERIFY_OR_FALSE(openWindow({makeEntry(QStringLiteral("かさ"), QStringLiteral("/f/1.url")),
                                    makeEntry(QStringLiteral("あめ"), QStringLiteral("/f/2.url"))}));
        // Tab 2 holds only "かさ", so one of the two entries is listed. Starting away from tab 0
        // makes it visible whether an import switched to the first tab, where both rows of a
        // two-entry store appear.
        w->showTab(2);
        COMPARE_OR_FALSE(w->rows().rowCount(), 1);
        return true;
    }

    // Checks against the state openOnTwoEntries left, tab 2 with one row. The caller must take
    // lines from the store before it triggers the command.
    [[nodiscard]] bool verifyUnchanged(const QStringList& lines)
    {
        COMPARE_OR_FALSE(storeLines(w->store()), lines);
        COMPARE_OR_FALSE(w->activeTab(), 2);
        COMPARE_OR_FALSE(w->rows().rowCount(), 1);
        return true;
    }

private slots:
    void initTestCase()
    {
        savedHome = qgetenv("HOME");
        savedConfigHome = qgetenv("XDG_CONFIG_HOME");
        // On Linux Qt looks up the Documents folder in user-dirs.dirs below XDG_CONFIG_HOME. With
        // the variable unset it looks below HOME, which init points at the temporary home.
        qunsetenv("XDG_CONFIG_HOME");
    }
    void cleanupTestCase()
    {
        qputenv("HOME", savedHome);
        // A variable that was not set at the start stays unset instead of coming back as an empty
        // string.
        if (!savedConfigHome.isEmpty())
            qputenv("XDG_CONFIG_HOME", savedConfigHome);
    }
    void init()
    {
        openFolder();
        home = std::make_unique<QTemporaryDir>();
        // Set before the test opens its window, so the import suggests a folder in the temporary
        // home and not in that of whoever runs the tests.
        qputenv("HOME", QFile::encodeName(home->path()));
    }
    void cleanup()
    {
        // The window is closed while its home folder still exists, and the problems are judged
        // last, so both folders are gone even when that check fails.
        const QStringList problems = closeFolder();
        home.reset();
        VERIFY_NO_PROMPT_PROBLEMS(problems);
    }

    void nineLineDataIsConvertedAndTheFirstTabShown()
    {
        // This ini is in the program folder, not beside the old data. Its COLOR10 supplies the
        // colour that the nine-line groups are given on conversion.
        writeTextFile(dir->filePath(QStringLiteral("vuvure.ini")), {"[INI]", "COLOR10=clYellow"});
        QVERIFY(install(RAVODIR1_PATH, "ravodir1.so"));
        QVERIFY(openOnTwoEntries());
        // Two whole groups, then six lines too few for a third entry.
        QStringList old;
        // 24 lines make two groups of nine, 18 lines, and leave 6, the number in the closing
        // message.
        for (int i = 0; i < 24; ++i)
            old << QStringLiteral("old%1").arg(i);
        writeOld(old);

        script->expect(ScriptedPrompts::Confirm, kConfirm, true);
        script->expect(ScriptedPrompts::Information,
                       kImported + QStringLiteral("\r\n\r\n末尾の6行は１件分に足りないため取り込みませんでした"));
        const FolderDialogShown shown = importFrom(oldFolder());
        // The script answered Yes, but the box had its focus on No, so that a stray Return would
        // not delete the data.
        QVERIFY(script->lastFocusOnNo());
        QVERIFY(shown.came);
        QCOMPARE(shown.directory, oldFolder());
        QCOMPARE(shown.parent, w.get());

        const QStringList expected = {"old0",  "old1",  "old2",  "clYellow", "old4",  "old5",  "old6",
                                      "old7",  "old3",  "",      "old9",     "old10", "old11", "clYellow",
                                      "old13", "old14", "old15", "old16",    "old12", ""};
        QCOMPARE(storeLines(w->store()), expected);
        // The import left tab 2 for the first tab, which lists both new entries.
        QCOMPARE(w->activeTab(), 0);
        QCOMPARE(w->rows().rowCount(), 2);
        // The library is needed only during the command and must be released when it ends.
        QVERIFY(!stillLoaded(dir->filePath(QStringLiteral("ravodir1.so"))));
    }

    void tenLineDataReplacesTheStore()
    {
        QVERIFY(install(RAVODIR1_PATH, "ravodir1.so"));
        QVERIFY(openOnTwoEntries());
        QStringList old;
        for (int i = 0; i < 20; ++i)
            old << QStringLiteral("old%1").arg(i);
        // Place 3 is where the nine-line conversion would put the ini colour. Here the value has
        // to come through untouched, as do all the other lines.
        old[3] = QStringLiteral("$00FF0000");
        // 20 lines at ten a group are two entries, so nothing is left over and the plain closing
        // message is due.
        writeOld(old, {"[OPT]", "RETU=10"});

        script->expect(ScriptedPrompts::Confirm, kConfirm, true);
        script->expect(ScriptedPrompts::Information, kImported);
        QVERIFY(importFrom(oldFolder()).came);
        QCOMPARE(storeLines(w->store()), old);
        QCOMPARE(w->activeTab(), 0);
        QCOMPARE(w->rows().rowCount(), 2);
    }

    // The closing message is the same whatever the number of entries; a
    // sentence is added only when a short last group was left out.
    void closingMessageTellsOnlyOfADroppedGroup_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("message");
        QTest::newRow("whole groups") << 18 << kImported;
        // 17 lines are one group of nine and eight more. Only the unused ninth line is missing
        // from the second group, so it does not count as dropped.
        QTest::newRow("last group without the unused line") << 17 << kImported;
        // 10 lines are one group and a single line over, which the message reports as 1.
        QTest::newRow("one line over")
            << 10 << kImported + QStringLiteral("\r\n\r\n末尾の1行は１件分に足りないため取り込みませんでした");
    }
    void closingMessageTellsOnlyOfADroppedGroup()
    {
        QFETCH(int, lines);
        QFETCH(QString, message);
        QVERIFY(install(RAVODIR1_PATH, "ravodir1.so"));
        QVERIFY(openOnTwoEntries());
        writeOld(QStringList(lines, QStringLiteral("x")));

        script->expect(ScriptedPrompts::Confirm, kConfirm, true);
        script->expect(ScriptedPrompts::Information, message);
        QVERIFY(importFrom(oldFolder()).came);
    }

    void tooFewLinesChangeNothing_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QStringList>("ini");
        QTest::newRow("empty file") << 0 << QStringList();
        // Eight lines lack only the unused ninth line, yet with no whole group before them they
        // count as nothing to import.
        QTest::newRow("eight lines") << 8 << QStringList();
        // Nine lines would be an entry in the nine-line form, but the ini asks for ten.
        QTest::newRow("nine lines of ten") << 9 << QStringList({"[OPT]", "RETU=10"});
    }
    void tooFewLinesChangeNothing()
    {
        QFETCH(int, lines);
        QFETCH(QStringList, ini);
        QVERIFY(install(RAVODIR1_PATH, "ravodir1.so"));
        QVERIFY(openOnTwoEntries());
        const QStringList before = storeLines(w->store());
        writeOld(QStringList(lines, QStringLiteral("x")), ini);

        script->expect(ScriptedPrompts::Confirm, kConfirm, true);
        // The question and the folder dialog still come first, since the lines can be counted only
        // once the folder is known.
        script->expect(ScriptedPrompts::Information, kNothingImported);
        QVERIFY(importFrom(oldFolder()).came);
        QVERIFY(verifyUnchanged(before));
    }

    void noAnswerOrCancelChangesNothing()
    {
        QVERIFY(install(RAVODIR1_PATH, "ravodir1.so"));
        QVERIFY(openOnTwoEntries());
        const QStringList before = storeLines(w->store());
        // Nine lines are one importable entry, so it is the answers, not the data, that keep the
        // store unchanged.
        writeOld(QStringList(9, QStringLiteral("x")));

        // Should the folder dialog come in spite of the No, this closes it so that the test cannot
        // hang; done() then reveals it.
        auto dialog = ModalAnswer::on<QFileDialog>([](QFileDialog* d) { d->reject(); });
        script->expect(ScriptedPrompts::Confirm, kConfirm, false);
        trigger("MN_OLD_IMP");
        QVERIFY(script->lastFocusOnNo());
        QVERIFY(!dialog->done());
        QVERIFY(verifyUnchanged(before));
        // Removed before importFrom sets its own handler, so that two handlers do not wait for the
        // same kind of dialog.
        dialog.reset();

        script->expect(ScriptedPrompts::Confirm, kConfirm, true);
        // An empty folder makes importFrom cancel the dialog. No closing message is scripted, as
        // none may follow.
        QVERIFY(importFrom(QString()).came);
        QVERIFY(verifyUnchanged(before));
    }

    void missingOldDataFileIsAnError()
    {
        QVERIFY(install(RAVODIR1_PATH, "ravodir1.so"));
        QVERIFY(openOnTwoEntries());
        const QStringList before = storeLines(w->store());
        // The folder exists but holds no data file, so the failure comes from reading the file and
        // not from choosing the folder.
        QDir().mkpath(oldFolder());

        script->expect(ScriptedPrompts::Confirm, kConfirm, true);
        script->expectContaining(ScriptedPrompts::Error, QStringLiteral("mizuoidata.txt"));
        QVERIFY(importFrom(oldFolder()).came);
        QVERIFY(verifyUnchanged(before));
        // The library has to be released on the error path too.
        QVERIFY(!stillLoaded(dir->filePath(QStringLiteral("ravodir1.so"))));
    }

    void pathTooLongForItsBufferIsRefused()
    {
        QVERIFY(install(RAVODIR1_PATH, "ravodir1.so"));
        QVERIFY(openOnTwoEntries());
        const QStringList before = storeLines(w->store());
        // The suggested folder below Documents would pass 255 characters.
        QString deep = home->path();
        // Each step adds 11 characters, so the loop ends with a path of 260 to 270 characters,
        // over the limit of 255 even before the Documents part is added.
        while (deep.size() < 260)
            deep += QStringLiteral("/0123456789");
        QVERIFY(QDir().mkpath(deep));
        // Changed after the window has opened: the suggested folder is worked out when the command
        // runs. The next init sets HOME anew.
        qputenv("HOME", QFile::encodeName(deep));

        // The refusal must come before the folder dialog; the handler only closes a dialog that
        // should not have appeared.
        auto dialog = ModalAnswer::on<QFileDialog>([](QFileDialog* d) { d->reject(); });
        script->expect(ScriptedPrompts::Confirm, kConfirm, true);
        script->expectContaining(ScriptedPrompts::Warning,
                                 QStringLiteral("パスが長すぎるため渡せません（255文字まで）"));
        trigger("MN_OLD_IMP");
        QVERIFY(!dialog->done());
        QVERIFY(verifyUnchanged(before));
    }

    void missingLibraryOrFunctionIsWarned_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("library");
        QTest::addColumn<bool>("withoutFunction");  // else no library at all
        QTest::addColumn<QString>("warning");
        // The warnings name the library with .dll, although the file looked for in the program
        // folder ends in .so.
        QTest::newRow("import, no library") << QStringLiteral("MN_OLD_IMP") << QStringLiteral("ravodir1.so") << false
                                            << QStringLiteral("ravodir1.dll が見つかりません");
        QTest::newRow("import, no function")
            << QStringLiteral("MN_OLD_IMP") << QStringLiteral("ravodir1.so") << true << kFunctionMissing;
        QTest::newRow("version, no library") << QStringLiteral("MN_VER") << QStringLiteral("verinf14.so") << false
                                             << QStringLiteral("verinf14.dll が見つかりません");
        QTest::newRow("version, no function")
            << QStringLiteral("MN_VER") << QStringLiteral("verinf14.so") << true << kFunctionMissing;
    }
    void missingLibraryOrFunctionIsWarned()
    {
        QFETCH(QString, item);
        QFETCH(QString, library);
        QFETCH(bool, withoutFunction);
        QFETCH(QString, warning);
        // The copy bears the expected name, so loading succeeds and only the search for the
        // function fails.
        if (withoutFunction)
            QVERIFY(QFile::copy(QStringLiteral(NO_FUNCTION_LIBRARY_PATH), dir->filePath(library)));
        QVERIFY(openOnTwoEntries());
        const QStringList before = storeLines(w->store());

        // Only the import asks a question first. No folder dialog is answered here, because the
        // warning has to come before it.
        if (item == QStringLiteral("MN_OLD_IMP"))
            script->expect(ScriptedPrompts::Confirm, kConfirm, true);
        script->expect(ScriptedPrompts::Warning, warning);
        w->menuItem(item)->trigger();
        QVERIFY(verifyUnchanged(before));
        // Matters most for the rows without the function, where the library was loaded before the
        // command gave up.
        QVERIFY(!stillLoaded(dir->filePath(library)));
    }

    void versionWindowShowsProductAndVersion()
    {
        QVERIFY(install(VERINF14_PATH, "verinf14.so"));
        QVERIFY(openOnTwoEntries());
        QStringList texts;
        QWidget* parent = nullptr;
        auto answer = ModalAnswer::on<QDialog>([&](QDialog* dialog) {
            // The texts are copied while the dialog is open; they are compared only after it has
            // closed.
            for (const QLabel* label : dialog->findChildren<QLabel*>())
                texts << label->text();
            parent = dialog->parentWidget();
            dialog->accept();
        });
        trigger("MN_VER");
        QVERIFY(answer->done());
        QVERIFY2(texts.contains(QStringLiteral("製品名　ﾓﾙﾌｪのお気に入り")), qPrintable(texts.join(u'|')));
        // The list's contains, used for the product name, needs a label with exactly that text.
        // Joining the labels first lets the version be part of a longer one.
        QVERIFY2(texts.join(u'|').contains(QStringLiteral("２．１")), qPrintable(texts.join(u'|')));
        QCOMPARE(parent, w.get());
        QVERIFY(!stillLoaded(dir->filePath(QStringLiteral("verinf14.so"))));
    }

    void documentsOpenFromTheProgramFolder_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("document");
        QTest::newRow("help") << QStringLiteral("MN_HELP") << QStringLiteral("vuvure_00.html");
        QTest::newRow("readme") << QStringLiteral("MN_README") << QStringLiteral("お読み下さい.txt");
    }
    void documentsOpenFromTheProgramFolder()
    {
        QFETCH(QString, item);
        QFETCH(QString, document);
        RecordingLauncher launcher;
        QVERIFY(openOnTwoEntries());

        // The document does not exist yet, so the user is warned and nothing reaches the launcher.
        script->expect(ScriptedPrompts::Warning,
                       QStringLiteral("このソフトと同じフォルダに ") + document + QStringLiteral(" が見つかりません"));
        w->menuItem(item)->trigger();
        QVERIFY(launcher.opened.isEmpty());

        // The same window finds the file now, so its presence is checked at each trigger and not
        // once at the start.
        writeBytes(dir->filePath(document), "doc");
        w->menuItem(item)->trigger();
        QCOMPARE(launcher.opened, QStringList({fileAddress(dir->filePath(document))}));

        // The desktop has no program for it: the general error box.
        launcher.succeed = false;
        script->expectContaining(ScriptedPrompts::Error, document + QStringLiteral(" を開けませんでした"));
        w->menuItem(item)->trigger();
    }

    // Installed, the documents and the outside libraries are in their own
    // folders, not in the user's data folder.
    void installedProgramFindsDocumentsAndLibrariesInTheirFolders()
    {
        // Neither the document nor the library is put into dir itself, so a search in the data
        // folder would find nothing and bring an unscripted warning.
        const QString documents = dir->filePath(QStringLiteral("share/vuvure/"));
        const QString libraries = dir->filePath(QStringLiteral("lib/vuvure/"));
        QVERIFY(QDir().mkpath(documents) && QDir().mkpath(libraries));
        writeBytes(documents + QStringLiteral("vuvure_00.html"), "doc");
        QVERIFY(QFile::copy(QStringLiteral(VERINF14_PATH), libraries + QStringLiteral("verinf14.so")));
        writeStore(dir->path(), {makeEntry(QStringLiteral("かさ"), QStringLiteral("/f/1.url"))});
        // The three folders are passed with a closing slash: the data folder, the documents and
        // the libraries.
        QVERIFY(startWindow(platform::ProgramFiles{true, dir->path() + u'/', documents, libraries}));

        RecordingLauncher launcher;
        trigger("MN_HELP");
        QCOMPARE(launcher.opened, QStringList({fileAddress(documents + QStringLiteral("vuvure_00.html"))}));

        bool versionShown = false;
        auto answer = ModalAnswer::on<QDialog>([&](QDialog* dialog) {
            versionShown = true;
            dialog->accept();
        });
        trigger("MN_VER");
        QVERIFY(versionShown);
    }
};

QTEST_MAIN(MigrateCommandsTest)
#include "migrate_commands_test.moc"
