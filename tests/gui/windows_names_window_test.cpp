// Names below the Favorites folder that are not UTF-8, through the window:
// the import's one question and its report, and the folder deletion.
#include "app/tf_main.h"
#include "edit/edit_texts.h"
#include "edit/tf_fol.h"
#include "support/byte_names.h"
#include "support/helper_checks.h"
#include "support/standalone_changes.h"
#include "support/window_fixture.h"

#include <QPushButton>
#include <QtTest>

namespace {

// Puts files with raw byte names into a temporary Favorites folder, then runs the import from the
// window's menu or the folder dialog on its own, with scripted answers to the prompts. Results are
// checked in the store, in the prompt texts and on the disk, where byte paths are used because a
// QString cannot carry such names. init() points HOME at the temporary folder, so the files have
// to be laid out after it and before the import or dialog runs.
const QString kImportQuestion = QStringLiteral(
    "現在ご利用中(ログオン中)のユーザー様の\r\n\r\nMS-インターネットエクスプローラ(TM)"
    "の　お気に入り\r\n\r\nを取り込みますか？\r\n");
// Only the opening of the question; the full text goes on to list the names, so it is matched with
// expectContaining().
const QString kRenameQuestionStart = QStringLiteral("ファイル名が Windows の文字コードのままです");

}  // namespace

class WindowsNamesWindowTest : public QObject, WindowFixture {
    Q_OBJECT

private:
    QByteArray savedHome;
    // Kept as bytes so that names that are not UTF-8 can be appended to it.
    QByteArray favorites;

    // テスト.url in code page 932 and a name that reads as nothing.
    [[nodiscard]] bool putZipNames()
    {
        // Two different addresses, so the store shows which of the files was imported.
        VERIFY_OR_FALSE(
            putBytePath(favorites + '/' + kAnsiTest + ".url", "[InternetShortcut]\r\nURL=http://test.example/\r\n"));
        VERIFY_OR_FALSE(putBytePath(favorites + '/' + kUndecodable + ".url",
                                    "[InternetShortcut]\r\nURL=http://never.example/\r\n"));
        return true;
    }
    // Read in the store's order, independent of how the list is sorted or filtered.
    QStringList titles() const
    {
        QStringList out;
        for (int e = 0; e < w->store().entryCount(); ++e)
            out << w->store().field(e, field::Title);
        return out;
    }

private slots:
    void init()
    {
        openFolder();
        savedHome = qgetenv("HOME");
        // Makes the program's home folder the temporary one, keeping the real user's Favorites out
        // of the test.
        qputenv("HOME", dir->path().toUtf8());
        favorites = bytePathOf(dir->filePath(QStringLiteral("Favorites")));
        QVERIFY(makeBytePath(favorites));
        // An empty store, so whatever it holds later came from the import.
        writeStore(dir->path(), {});
    }

    void cleanup()
    {
        removeTreeByBytes(favorites);  // QTemporaryDir cannot reach such names
        const QStringList problems = closeFolder();
        // Restored before the check below, which returns early on failure.
        qputenv("HOME", savedHome);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    void importRenamesWhatTheUserLetsItAndNamesTheRest()
    {
        QVERIFY(putZipNames());
        QVERIFY(startWindow());
        // The expected prompts in order: the import question, the rename question naming only the
        // decodable file, and the report on the one left out.
        script->expect(ScriptedPrompts::Confirm, kImportQuestion, true);
        script->expectContaining(
            ScriptedPrompts::Confirm,
            kRenameQuestionStart +
                QStringLiteral("(Windows で作った zip "
                               "から出した名前など)。\r\nこのままでは取り込めません。\r\n\r\n　テスト.url\r\n\r\n"),
            true);
        // With no readable form, the name is shown as its bytes in hexadecimal.
        script->expect(ScriptedPrompts::Information,
                       QStringLiteral("名前が UTF-8 でないため取り込まなかったもの: 1 件\r\n"
                                      "　\\xff\\xfe.url：名前を読めません"));
        w->menuItem(QStringLiteral("MN_IE"))->trigger();
        QVERIFY(script->lastFocusOnNo());
        QCOMPARE(titles(), QStringList{QStringLiteral("テスト")});
        QCOMPARE(w->store().field(0, field::Url), QStringLiteral("http://test.example/"));
        QCOMPARE(w->statusText(), QStringLiteral("終了．．．1件取込み　IE側：ファイル:1 フォルダ:0"));
        // The accepted rename took place on the disk too: the file now has its UTF-8 name.
        QVERIFY(bytePathExists(favorites + '/' + QStringLiteral("テスト.url").toUtf8()));
    }

    void aDeclinedRenameImportsNothingOfThemAndSaysWhich()
    {
        QVERIFY(putZipNames());
        QVERIFY(startWindow());
        script->expect(ScriptedPrompts::Confirm, kImportQuestion, true);
        script->expectContaining(ScriptedPrompts::Confirm, kRenameQuestionStart, false);
        // Bytes that are ASCII characters are shown as such and the others as hexadecimal: 83 65
        // 83 58 83 67 becomes \x83e\x83X\x83g, followed by the code page 932 reading in brackets.
        script->expectContaining(ScriptedPrompts::Information, QStringLiteral("　\\x83e\\x83X\\x83g.url(テスト.url)"));
        w->menuItem(QStringLiteral("MN_IE"))->trigger();
        QCOMPARE(w->store().entryCount(), 0);
        // After the refusal the file still has its old byte name.
        QVERIFY(bytePathExists(favorites + '/' + kAnsiTest + ".url"));
    }

    void folderDeletionCountsSuchFilesAndKeepsSuchAFolder()
    {
        const QByteArray news = favorites + '/' + kAnsiNews;
        QVERIFY(makeBytePath(news));
        QVERIFY(putBytePath(news + '/' + kAnsiAsahi + ".url", "x"));
        QVERIFY(putBytePath(news + '/' + kUndecodable + ".url", "x"));
        // The folder's bytes, its reading, an ideographic space (U+3000) and the file count. The 2
        // includes the file whose name cannot be decoded.
        const QString line =
            QStringLiteral("\\x83j\\x83\\x85\\x81[\\x83X(ニュース)") + QChar(0x3000) + QStringLiteral("2");

        // The dialog runs without the main window and has its own script. Script and changes are
        // declared before the dialog and so outlive it.
        ScriptedPrompts prompts;
        StandaloneChanges changes(dir->path(), QFile::decodeName(favorites));
        TF_FOL fol(QFile::decodeName(favorites), changes.changes);
        fol.show();
        QCOMPARE(fol.lineCount(), 1);
        QCOMPARE(fol.lineText(0), line);
        fol.setTicked(0, true);
        prompts.expect(ScriptedPrompts::Confirm, QString::fromUtf8(edit::kDeleteFoldersQuestionText), true);
        // Even after a yes, the folder is refused because of its name, with a warning that says
        // so.
        prompts.expectContaining(
            ScriptedPrompts::Warning,
            QStringLiteral(
                "フォルダ \\x83j\\x83\\x85\\x81[\\x83X(ニュース) は名前が Windows の文字コードのままなので"));
        QTest::mouseClick(fol.findChild<QPushButton*>(QStringLiteral("OKBtn")), Qt::LeftButton);
        QVERIFY(bytePathExists(news + '/' + kAnsiAsahi + ".url"));
        // The folder keeps its line in the dialog, just as its file stayed on the disk.
        QCOMPARE(fol.lineCount(), 1);
        // This local script has to be checked here, as cleanup() reports only the fixture's
        // problems.
        const QStringList problems = prompts.problems();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

QTEST_MAIN(WindowsNamesWindowTest)
#include "windows_names_window_test.moc"
