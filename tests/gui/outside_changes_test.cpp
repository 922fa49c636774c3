// The window's files changed by another program while it is open: the data
// file between start and closing, merged with the window's changes; the
// colour file while the colour dialog is open; each other version is kept
// beside the file and the user told.
// And "バックアップから戻す...": the list of kept versions, a damaged one
// not restorable, a restore after the question, the list loaded again.
#include "colors/shared_color_dialog.h"
#include "edit/tf_kaku.h"
#include "restore/tf_backup.h"
#include "store/data_file.h"
#include "support/helper_checks.h"
#include "support/modal_dialog.h"
#include "support/window_fixture.h"
#include "support/dialog_part.h"

#include "support/store_view.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTreeWidget>

// Drives the main window over a folder whose files are overwritten behind its back by direct byte
// writes, then compares what lands on disk, in the window's store and in its rows. A test opens
// the window, writes the other program's version, registers the message it expects in script, and
// only then triggers the save, the dialog or the closing that raises it. The tests end with
// checkPrompts, which closes the folder and reports prompts that did not go as scripted, so
// nothing that needs the window or the folder can follow it. Fixed clocks make the names of kept
// copies and backups predictable.
class OutsideChangesTest : public QObject, public WindowFixture {
    Q_OBJECT

private:
    QString file(const QString& name) const { return dir->filePath(name); }
    // The one file beside name whose name starts "<name>.outside-".
    QString keptBeside(const QString& name) const
    {
        // The part after "outside-" depends on the clock, so the name is matched by pattern. No
        // match and several matches both give an empty string, so a second, unwanted copy is not
        // passed over.
        const QStringList kept = QDir(dir->path()).entryList({name + QStringLiteral(".outside-*")}, QDir::Files);
        return kept.size() == 1 ? file(kept.first()) : QString();
    }
    // Closes the folder as well as checking, so it belongs at the very end of a test. It returns a
    // bool for the caller's QVERIFY because a check that fails inside a helper leaves only the
    // helper, not the test.
    [[nodiscard]] bool checkPrompts()
    {
        const QStringList problems = closeFolder();
        VERIFY2_OR_FALSE(problems.isEmpty(), qPrintable(problems.join('\n')));
        return true;
    }

private slots:
    void init() { openFolder(); }

    void dataFileChangedBeforeClosingIsKept()
    {
        QVERIFY(openWindow({makeEntry(QStringLiteral("A"), QStringLiteral("/fav/A.url"))}));
        // Taken from the file after the window has opened and extended by one line, so the two
        // versions differ by exactly that line. The window makes no change of its own in this
        // test.
        const QByteArray theirs = readBytes(file("mizuoidata.txt")) + "他のパソコンの行\r\n";
        writeBytes(file("mizuoidata.txt"), theirs);

        // Registered before close(), because the message comes up while close() is still running.
        script->expectContaining(ScriptedPrompts::Information, QStringLiteral("mizuoidata.txt.outside-"));
        QVERIFY(w->close());
        QCOMPARE(readBytes(keptBeside("mizuoidata.txt")), theirs);
        TSM saved;
        DataFile(file("mizuoidata.txt")).load(saved);
        // The other computer's line is a favorite of its own now.
        TSM other;
        // The kept copy is read by the same class as the saved file, so both go through the same
        // parsing and their store lines can be compared directly. The count of 2 is A plus the
        // appended line.
        DataFile(keptBeside("mizuoidata.txt")).load(other);
        QCOMPARE(saved.entryCount(), 2);
        QCOMPARE(storeLines(saved), storeLines(other));
        QVERIFY(checkPrompts());
    }

    // A mark set in the window, and another computer's version brought in
    // before closing: the closing save writes both computers' changes, the
    // window's mark winning where both marked one favorite; the store and
    // the list become the merge, and the box names that favorite.
    void dataFileChangedWhileOpenIsMergedAtClosing()
    {
        QVERIFY(openWindow({makeEntry(QStringLiteral("A"), QStringLiteral("/fav/a.url")),
                            makeEntry(QStringLiteral("B"), QStringLiteral("/fav/b.url")),
                            makeEntry(QStringLiteral("C"), QStringLiteral("/fav/c.url"))}));
        // A fixed time makes the kept copy's name known in advance: 16 December 2026, 9:15 gives
        // the ending "20261216-0915" used below.
        w->dataFile().file().setClock([] { return QDateTime(QDate(2026, 12, 16), QTime(9, 15)); });
        // The row is looked up by its path, as the list's row order need not be the store's order.
        for (int r = 0; r < w->rows().rowCount(); ++r)
            if (w->rows().row(r).fields[field::FilePath] == QLatin1String("/fav/a.url"))
                w->listView().selectionModel()->select(w->rows().index(r, 0),
                                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        w->menuItem(QStringLiteral("POP_TOKU"))->trigger();
        // Index 0 is A in the store. The mark must not be empty, otherwise the window would have
        // no change to A and the merge below would have no conflict to settle.
        const QString mark = w->store().field(0, field::Special);
        QVERIFY(!mark.isEmpty());

        // There: A marked otherwise, B retitled, C removed, D added.
        TSM other;
        // Starts from what is on disk, so the edits that follow stand for work done on another
        // computer from the same file.
        DataFile(file("mizuoidata.txt")).load(other);
        other.setField(0, field::Special, QStringLiteral("別の印"));
        other.setField(1, field::Title, QStringLiteral("B (別のパソコン)"));
        // C is index 2 and goes before D is appended, which leaves A, B, D in the other version.
        other.removeEntries({2});
        other.appendEntry(makeEntry(QStringLiteral("D"), QStringLiteral("/fav/d.url")));
        const QByteArray theirs = dataFileBytes(other);
        writeBytes(file("mizuoidata.txt"), theirs);

        const QString kept = file("mizuoidata.txt.outside-20261216-0915");
        // Only A is named in the message: its mark was changed on both sides. B, C and D were
        // touched on the other side alone, so those changes are taken without being listed.
        script->expect(
            ScriptedPrompts::Information,
            QStringLiteral("別のパソコンなどでデータファイルが変更されていたので、その変更と合わせて保存しました。"
                           "変更されていた内容は %1 に残しました。\n\n"
                           "次のお気に入りは両方で同じ項目が変更されていたので、こちらの変更を残しました:\n　A")
                .arg(kept));
        QVERIFY(w->close());

        // Compared byte for byte: the copy is the other version exactly as it was written, not a
        // version loaded and saved again.
        QCOMPARE(readBytes(kept), theirs);
        TSM saved;
        DataFile(file("mizuoidata.txt")).load(saved);
        // The other side's new title for B, its removal of C and its addition of D all survive,
        // together with the window's own A.
        const QStringList expected = {QStringLiteral("A"), QStringLiteral("B (別のパソコン)"), QStringLiteral("D")};
        QStringList savedTitles, storeTitles, rowTitles;
        for (int k = 0; k < saved.entryCount(); ++k)
            savedTitles << saved.field(k, field::Title);
        for (int k = 0; k < w->store().entryCount(); ++k)
            storeTitles << w->store().field(k, field::Title);
        for (int r = 0; r < w->rows().rowCount(); ++r)
            rowTitles << w->rows().row(r).fields[field::Title];
        // The rows are sorted before comparing because only their content matters here. The saved
        // file and the store are compared unsorted, so their order is checked too.
        rowTitles.sort();
        QCOMPARE(savedTitles, expected);
        QCOMPARE(storeTitles, expected);
        QCOMPARE(rowTitles, expected);
        // The window's mark wins over the one written by the other computer.
        QCOMPARE(saved.field(0, field::Special), mark);
        QCOMPARE(storeLines(w->store()), storeLines(saved));
        QVERIFY(checkPrompts());
    }

    // A deletion saves at once: with another computer's version in the
    // file, the save merges, and the list shows the merge at once.
    void dataFileChangedWhileOpenIsMergedByADeletion()
    {
        QVERIFY(openWindow({makeEntry(QStringLiteral("A"), QStringLiteral("/fav/a.url")),
                            makeEntry(QStringLiteral("B"), QStringLiteral("/fav/b.url")),
                            makeEntry(QStringLiteral("C"), QStringLiteral("/fav/c.url"))}));
        w->dataFile().file().setClock([] { return QDateTime(QDate(2026, 12, 16), QTime(9, 15)); });
        TSM other;
        DataFile(file("mizuoidata.txt")).load(other);
        // The other side changes A and adds D while the window will delete B. No favorite is
        // changed on both sides, so the message expected below has no list of names.
        other.setField(0, field::Title, QStringLiteral("A (別のパソコン)"));
        other.appendEntry(makeEntry(QStringLiteral("D"), QStringLiteral("/fav/d.url")));
        const QByteArray theirs = dataFileBytes(other);
        writeBytes(file("mizuoidata.txt"), theirs);

        for (int r = 0; r < w->rows().rowCount(); ++r)
            if (w->rows().row(r).fields[field::FilePath] == QLatin1String("/fav/b.url"))
                w->listView().selectionModel()->select(w->rows().index(r, 0),
                                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // A widget gets the keyboard focus only while its window is active, so activation is
        // waited for before the list is given the focus.
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        w->listView().setFocus();
        // Set up before the menu item is triggered, since trigger() does not return until the
        // modal dialog has been closed by this answer.
        auto answer = ModalAnswer::on<TF_KAKU>([](TF_KAKU* dialog) {
            part<QCheckBox>(*dialog, "CHK_IE")->setChecked(false);
            part<QPushButton>(*dialog, "OKBtn")->click();
        });
        const QString kept = file("mizuoidata.txt.outside-20261216-0915");
        script->expect(
            ScriptedPrompts::Information,
            QStringLiteral("別のパソコンなどでデータファイルが変更されていたので、その変更と合わせて保存しました。"
                           "変更されていた内容は %1 に残しました。")
                .arg(kept));
        w->menuItem(QStringLiteral("POP_DELETE"))->trigger();
        // Shows that the confirming dialog really came up and was answered. Without it, a deletion
        // that skipped the question could pass.
        QVERIFY(answer->done());

        QCOMPARE(readBytes(kept), theirs);
        TSM saved;
        DataFile(file("mizuoidata.txt")).load(saved);
        QCOMPARE(storeLines(w->store()), storeLines(saved));
        // B is gone although the other version still had it, while A's new title and D come from
        // that version. The window is still open here, so the rows show the merge without a
        // restart.
        const QStringList expected = {QStringLiteral("A (別のパソコン)"), QStringLiteral("C"), QStringLiteral("D")};
        QStringList savedTitles, rowTitles;
        for (int k = 0; k < saved.entryCount(); ++k)
            savedTitles << saved.field(k, field::Title);
        for (int r = 0; r < w->rows().rowCount(); ++r)
            rowTitles << w->rows().row(r).fields[field::Title];
        rowTitles.sort();
        QCOMPARE(savedTitles, expected);
        QCOMPARE(rowTitles, expected);
        QVERIFY(checkPrompts());
    }

    void colourFileWrittenWhileTheDialogIsOpenIsKept()
    {
        QVERIFY(openWindow({makeEntry(QStringLiteral("A"), QStringLiteral("/fav/A.url"))}));
        // The write happens inside the answer, while the dialog is open and before OK is pressed.
        // That places the foreign change between the opening of the dialog and the window's own
        // write of the colour file.
        auto answer = ModalAnswer::on<QColorDialog>([this](QColorDialog* dialog) {
            writeBytes(file("mzclor.dat"), "another program's colours");
            dialog->setCurrentColor(Qt::red);
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        script->expectContaining(ScriptedPrompts::Information, QStringLiteral("mzclor.dat.outside-"));
        QVERIFY(w->colorDialog().choose([] { return TColor(0); }, w.get(), w->palette()));
        QVERIFY(answer->done());
        QCOMPARE(readBytes(keptBeside("mzclor.dat")), QByteArray("another program's colours"));
        // TColor holds blue, green and red from the high byte to the low one, so Qt::red with red
        // 255 is 0x0000FF. The file in use has the user's choice, and the foreign bytes are in the
        // kept copy only.
        QCOMPARE(LoadColorFile(file("mzclor.dat")).color, TColor(0x0000FF));
        QVERIFY(checkPrompts());
    }

    void restoreDialogPutsTheChosenVersionBack()
    {
        // Versions of 1, 2 and 3 entries saved before; in use: 4.
        QList<Entry> entries;
        for (int i = 0; i < 4; ++i)
            entries << makeEntry(QStringLiteral("e%1").arg(i), QStringLiteral("/fav/%1.url").arg(i));
        // Writes the one-entry version straight to the file, so the first save in the loop below
        // already finds something to back up.
        writeStore(dir->path(), entries.mid(0, 1));
        QDateTime now(QDate(2026, 12, 16), QTime(9, 0));
        {
            // The clock reads now by reference, so moving now forward changes the time the next
            // save sees.
            DataFile dataFile(file("mizuoidata.txt"), [&now] { return now; });
            TSM store;
            dataFile.load(store);
            // Saving 2, 3 and 4 entries in turn leaves backups of the 1, 2 and 3 entries that were
            // there before each save, and 4 in use. The step of 60 seconds gives each save a time
            // of its own.
            for (int n = 2; n <= 4; ++n) {
                TSM next;
                for (const Entry& e : entries.mid(0, n))
                    next.appendEntry(e);
                dataFile.save(next);
                now = now.addSecs(60);
            }
        }
        // Its time, 08:59:00, is before the first save at 09:00, so this broken file is the oldest
        // version and comes last in the list.
        writeBytes(file("backup/mizuoidata-20261216-085900.txt"), "cut\r\nshort\r\n");
        QVERIFY(startWindow());
        // Later than all the backups made above, so that the version replaced by the restore
        // becomes the newest one.
        w->dataFile().file().setClock([] { return QDateTime(QDate(2026, 12, 16), QTime(10, 0)); });
        QCOMPARE(w->store().entryCount(), 4);

        QStringList shown;
        // Starts as true so that the check after the dialog fails if the answer never ran.
        bool damagedRestorable = true;
        auto answer = ModalAnswer::on<TF_BACKUP>([&](TF_BACKUP* dialog) {
            for (int i = 0; i < part<QTreeWidget>(*dialog, "LST_BACKUP")->topLevelItemCount(); ++i)
                shown << part<QTreeWidget>(*dialog, "LST_BACKUP")->topLevelItem(i)->text(2);
            // Row 3 is the damaged version. Selecting it must switch the restore button off, and
            // selecting row 1, the version with 2 entries, must switch it on again.
            part<QTreeWidget>(*dialog, "LST_BACKUP")
                ->setCurrentItem(part<QTreeWidget>(*dialog, "LST_BACKUP")->topLevelItem(3));
            damagedRestorable = part<QPushButton>(*dialog, "BTN_RESTORE")->isEnabled();
            part<QTreeWidget>(*dialog, "LST_BACKUP")
                ->setCurrentItem(part<QTreeWidget>(*dialog, "LST_BACKUP")->topLevelItem(1));
            QVERIFY(part<QPushButton>(*dialog, "BTN_RESTORE")->isEnabled());
            part<QPushButton>(*dialog, "BTN_RESTORE")->click();
        });
        // The question names the number of entries in the chosen version, which proves that the
        // selected row is the one about to be restored.
        script->expectContaining(ScriptedPrompts::Confirm, QStringLiteral("(2 件) に戻しますか"));
        w->menuItem(QStringLiteral("MN_BACKUP"))->trigger();
        QVERIFY(answer->done());
        // Newest first: 3, 2 and 1 entries, then the broken file, which shows the reason it cannot
        // be read in place of a count.
        QCOMPARE(shown, QStringList({QStringLiteral("3 件"), QStringLiteral("2 件"), QStringLiteral("1 件"),
                                     QStringLiteral("壊れています: 最後の項目が途中で切れています")}));
        QVERIFY(!damagedRestorable);
        // Both the store and the visible rows must drop from 4 to 2, so the window has loaded the
        // restored file and not merely replaced it on disk.
        QCOMPARE(w->store().entryCount(), 2);
        QCOMPARE(w->rows().rowCount(), 2);
        // The version that was in use is the newest backup now.
        const std::vector<Backup> kept = listBackups(file("mizuoidata.txt"));
        QCOMPARE(kept.front().favorites, 4);
        QVERIFY(checkPrompts());
    }

    // A test that reaches checkPrompts has already closed its folder. One stopped early by a
    // failed check has not, and it is closed here. The list of problems is not looked at, as that
    // test has failed anyway.
    void cleanup()
    {
        if (dir)
            closeFolder();
    }
};

QTEST_MAIN(OutsideChangesTest)
#include "outside_changes_test.moc"
