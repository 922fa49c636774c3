// The Edit menu's "元に戻す" and "やり直し" in the window, headless: what
// they name, when they can be chosen, and the list, the data file and the
// shortcut files after each. Changes come through the window's applier.
#include "commands/change_applier.h"
#include "commands/change_history.h"
#include "support/window_fixture.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMenu>
#include <QtTest>

#include <algorithm>
#include <functional>

namespace {

// A whole second with no fraction, so the stamp reads back equal even where the file system keeps
// coarse times.
const QDateTime kLongAgo(QDate(2001, 2, 3), QTime(4, 5, 6));

// The same name gives the same bytes. The address case relies on this when it hands the rewrite
// the contents that openFive put into t2.url.
QByteArray shortcutBytes(const QString& name)
{
    return "[InternetShortcut]\r\nURL=https://example.com/" + name.toUtf8() + "\r\n";
}

// What the user sees and what lies on disk.
struct Seen {
    QStringList rows;  // every row's fields, in list order
    // Read from the store by index and kept apart from rows, so a list that no longer matches its
    // store shows up as a difference.
    QStringList store;
    // Keyed by file name, with "sub/" in front for the subfolder; a move therefore changes the key
    // from t3.url to sub/t3.url.
    QMap<QString, QByteArray> files;
    QByteArray dataFile;
    // Compares all members, so a field added here takes part in each comparison of two states.
    bool operator==(const Seen&) const = default;
};

QString joined(const Entry& fields)
{
    return QStringList(fields.begin(), fields.end()).join(u',');
}

}  // namespace

namespace QTest {
// QCOMPARE prints a failed comparison through this. It leaves out store and dataFile, so two
// states that differ only there print the same text.
template <>
char* toString(const Seen& s)
{
    QStringList files;
    // Only the size is shown: t0.url as openFive writes it appears as t0.url=48.
    for (auto it = s.files.begin(); it != s.files.end(); ++it)
        files << it.key() + u'=' + QString::number(it.value().size());
    // QTest frees the text with delete[], which is why it is copied by qstrdup.
    return qstrdup(qPrintable(s.rows.join(u'|') + QStringLiteral(" files: ") + files.join(u' ')));
}
}  // namespace QTest

using ChangeBuilder = std::function<Change(TF_MAIN& w, const QString& favorites)>;
// Lets a builder travel in a test data column. The alias keeps the comma of the signature out of
// the macro's argument.
Q_DECLARE_METATYPE(ChangeBuilder)

class UndoCommandsTest : public QObject, private WindowFixture {
    Q_OBJECT

private:
    // Taken in init and put back in cleanup, as the environment is shared by the whole process.
    QByteArray savedHome;

    QString favorites(const QString& relative = {}) const
    {
        // Only the root is made canonical: canonicalPath returns an empty string for a path that
        // does not exist, and callers also name files still to be created.
        const QString root = QDir(dir->path()).canonicalPath() + QStringLiteral("/Favorites");
        return relative.isEmpty() ? root : root + u'/' + relative;
    }
    QString dataFile() const { return dir->filePath(QStringLiteral("mizuoidata.txt")); }
    // Looked up at each call, so it follows w when a test starts a second window.
    QAction* undoItem() const { return w->menuItem(QStringLiteral("MN_UNDO")); }
    QAction* redoItem() const { return w->menuItem(QStringLiteral("MN_REDO")); }

    // t0 … t4 with their shortcuts in the Favorites folder and a folder
    // sub, the data file dated long ago so that a write shows.
    [[nodiscard]] bool openFive()
    {
        // Creates Favorites as well, as the parent of sub; the shortcuts below need it in place.
        QDir().mkpath(favorites(QStringLiteral("sub")));
        QList<Entry> entries;
        for (int i = 0; i < 5; ++i) {
            const QString name = QStringLiteral("t%1").arg(i);
            writeBytes(favorites(name + QStringLiteral(".url")), shortcutBytes(name));
            entries << makeEntry(name, favorites(name + QStringLiteral(".url")));
        }
        // A helper cannot end the test that calls it, so failure goes back as false and the caller
        // wraps the call in QVERIFY.
        VERIFY_OR_FALSE(openWindow(entries));
        // Comes after the window is open, so that a write during opening is not taken for one made
        // by the test.
        ageDataFile();
        return true;
    }
    void ageDataFile()
    {
        // Setting a file time needs an open file, and ReadWrite, unlike WriteOnly alone, leaves
        // the contents in place for seen() to compare.
        QFile file(dataFile());
        if (file.open(QIODevice::ReadWrite))
            file.setFileTime(kLongAgo, QFileDevice::FileModificationTime);
    }
    // Tells of a write since the last ageDataFile, so call that just before the action in
    // question. Each call makes a new QFileInfo and so reads a current time.
    bool dataFileWritten() const { return QFileInfo(dataFile()).lastModified() != kLongAgo; }

    Seen seen() const
    {
        Seen s;
        for (const ListRow& row : w->rows().rows())
            s.rows << joined(row.fields.fields());
        for (int k = 0; k < w->store().entryCount(); ++k)
            s.store << joined(w->store().shared(k).fields());
        QDir folder(favorites());
        // entryInfoList does not descend into folders, hence the second loop for sub.
        for (const QFileInfo& info : folder.entryInfoList(QDir::Files, QDir::Name))
            s.files.insert(info.fileName(), readBytes(info.filePath()));
        for (const QFileInfo& info : QDir(favorites(QStringLiteral("sub"))).entryInfoList(QDir::Files, QDir::Name))
            s.files.insert(QStringLiteral("sub/") + info.fileName(), readBytes(info.filePath()));
        s.dataFile = readBytes(dataFile());
        return s;
    }
    QList<int> selectedRows() const
    {
        QList<int> rows;
        for (const QModelIndex& index : w->listView().selectionModel()->selectedRows())
            rows << index.row();
        // The selection model promises no order, while the tests compare with ascending lists such
        // as {1, 2, 3}.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    void select(const QList<int>& rows)
    {
        // The loop only adds to the selection, so the old one must go first.
        w->listView().clearSelection();
        // The Rows flag widens the index in column 0 to the full row; selectedRows() reports only
        // rows selected in all columns.
        for (int r : rows)
            w->listView().selectionModel()->select(w->rows().index(r, 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Steps name entries by id because row numbers shift as soon as an entry goes.
    EntryId idOfRow(int r) const { return w->rows().row(r).entryId; }

    // The deletion of rows with their shortcuts, as the deletion command
    // hands it to the applier.
    Change deletion(const QList<int>& rows) const
    {
        // Paths and ids are read from the list as it stands now, so build the change just before
        // applying it. All ids go into one step, and one undo brings them all back.
        Change change;
        change.kind = ChangeKind::Deletion;
        std::vector<EntryId> ids;
        for (int r : rows) {
            change.files.push_back(FileOperation::remove(w->rows().row(r).fields[field::FilePath]));
            ids.push_back(idOfRow(r));
        }
        change.steps.push_back(StoreStep::remove(ids));
        return change;
    }

private slots:
    void init()
    {
        // Must come first, since HOME is set from the folder it opens.
        openFolder();
        savedHome = qgetenv("HOME");
        // The Favorites folder lies in the temporary folder.
        qputenv("HOME", dir->path().toUtf8());
    }
    void cleanup()
    {
        const QStringList problems = closeFolder();
        // Restored before the problems are checked, so a failed check cannot leave the next test
        // with this home folder.
        qputenv("HOME", savedHome);
        VERIFY_NO_PROMPT_PROBLEMS(problems);
    }

    void itemsNameTheStepOfADeletionOfThreeRows()
    {
        QVERIFY(openFive());
        QVERIFY(!undoItem()->isEnabled() && !redoItem()->isEnabled());
        const Seen before = seen();

        // The selection covers the rows about to vanish; the undo below has to select them again
        // at their old places.
        select({1, 2, 3});
        w->changes().apply(deletion({1, 2, 3}));
        const Seen after = seen();
        QCOMPARE(after.rows.size(), 2);
        QCOMPARE(after.files.size(), 2);
        QCOMPARE(undoItem()->text(), QStringLiteral("元に戻す: 削除 (3件)"));
        QVERIFY(undoItem()->isEnabled());
        QCOMPARE(redoItem()->text(), QStringLiteral("やり直し"));
        QVERIFY(!redoItem()->isEnabled());

        // The deletion has itself written the data file, so it is aged again to let the next check
        // speak for the undo alone.
        ageDataFile();
        undoItem()->trigger();
        QCOMPARE(seen(), before);
        QVERIFY(dataFileWritten());  // a deletion saves at once, and so does its undo
        QCOMPARE(selectedRows(), (QList<int>{1, 2, 3}));
        QCOMPARE(undoItem()->text(), QStringLiteral("元に戻す"));
        QVERIFY(!undoItem()->isEnabled());
        QCOMPARE(redoItem()->text(), QStringLiteral("やり直し: 削除 (3件)"));
        QVERIFY(redoItem()->isEnabled());

        redoItem()->trigger();
        QCOMPARE(seen(), after);
        QCOMPARE(undoItem()->text(), QStringLiteral("元に戻す: 削除 (3件)"));
        QVERIFY(!redoItem()->isEnabled());
        QCOMPARE(redoItem()->text(), QStringLiteral("やり直し"));
    }

    // The steps outlive the window. After closing, the next start has not
    // read the journal, yet "元に戻す" takes the deletion back. After a
    // crash (the window gone without its closing writes, right after a
    // mark reached the journal and before any save), the next start puts
    // the mark back and says so.
    void stepsOutliveClosingAndACrash()
    {
        QVERIFY(openFive());
        const Seen before = seen();
        select({1, 2, 3});
        w->changes().apply(deletion({1, 2, 3}));
        const Seen deleted = seen();
        QVERIFY(w->close());

        // A second window over the same folder, which has to find the entries and the steps on
        // disk.
        QVERIFY(startWindow());
        QCOMPARE(seen(), deleted);
        QVERIFY(undoItem()->isEnabled());
        // The bare text here goes with an enabled item, unlike in the test above, where it means
        // there is nothing to undo. The redo item carries the step's name once the undo has run.
        QCOMPARE(undoItem()->text(), QStringLiteral("元に戻す"));
        undoItem()->trigger();
        QCOMPARE(seen(), before);
        QCOMPARE(redoItem()->text(), QStringLiteral("やり直し: 削除 (3件)"));

        select({0});
        w->menuItem(QStringLiteral("POP_TOKU"))->trigger();
        const QStringList marked = seen().store;
        QVERIFY(marked != before.store);
        // Kept to show twice over when the mark is written: the file still equals it after the
        // window is gone, and differs after the next start.
        const QByteArray saved = readBytes(dataFile());
        // Destroys the window without close(), which stands for the crash.
        w.reset();
        QCOMPARE(readBytes(dataFile()), saved);  // marks wait for closing

        // Has to be set before the window starts, because the message appears during the start.
        script->expectContaining(ScriptedPrompts::Information, QStringLiteral("保存されていなかった 1 件の変更を戻しました"));
        QVERIFY(startWindow());
        QCOMPARE(seen().store, marked);
        QVERIFY(readBytes(dataFile()) != saved);  // and they reached the data file at once
        // After this start the step is named straight away, without an undo first.
        QCOMPARE(undoItem()->text(), QStringLiteral("元に戻す: 特別の印 (1件)"));
        undoItem()->trigger();
        QCOMPARE(seen().store, before.store);
    }

    void itemsWaitWhileAGroupIsOpen()
    {
        QVERIFY(openFive());
        w->changes().apply(deletion({0}));
        QVERIFY(undoItem()->isEnabled());
        // From here to endGroup changes gather into one step, and undo must not cut into it
        // halfway.
        w->changes().history().beginGroup(QStringLiteral("全取得"));
        QVERIFY(!undoItem()->isEnabled());
        // Row 0 is now t1, since t0 went with the first deletion.
        w->changes().apply(deletion({0}));
        w->changes().history().endGroup();
        QVERIFY(undoItem()->isEnabled());
        // The group's own name, without a count, replaces the caption of the deletion inside it.
        QCOMPARE(undoItem()->text(), QStringLiteral("元に戻す: 全取得"));
    }

    void keysUndoAndRedoInTheList()
    {
        QVERIFY(openFive());
        // Key shortcuts reach only the active window, so activation and focus must be in place
        // before the first key.
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        w->listView().setFocus();
        const Seen before = seen();
        w->changes().apply(deletion({0}));
        const Seen after = seen();
        QTest::keyClick(&w->listView(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(seen(), before);
        QTest::keyClick(&w->listView(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(seen(), after);
        QTest::keyClick(&w->listView(), Qt::Key_Z, Qt::ControlModifier);
        // Ctrl+Shift+Z is a second key for redo; the Ctrl+Z before it gives it a step to bring
        // back.
        QTest::keyClick(&w->listView(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(seen(), after);
    }

    // Each kind of change undone and redone through the menu: the list, the
    // store, the files and the data file as before and after it, and the
    // data file saved by the kind's policy.
    void undoAndRedoEachKind_data()
    {
        // The column names must match the strings in QFETCH and QTEST below.
        QTest::addColumn<ChangeBuilder>("build");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("saves");
        QTest::addColumn<QList<int>>("selected");  // after the undo

        // Makes builders that set one field to the same text in the given rows. They capture by
        // value because they run after this function has returned, and look up ids only then, as
        // no window exists yet.
        const auto fields = [](ChangeKind kind, int f, const QString& text, QList<int> rows) {
            return [=](TF_MAIN& w, const QString&) {
                std::vector<FieldEdit> edits;
                for (int r : rows)
                    edits.push_back({w.rows().row(r).entryId, f, text});
                Change change;
                change.kind = kind;
                change.steps.push_back(StoreStep::setFields(edits));
                return change;
            };
        };
        // Two rows that are not neighbours, so the undo must select exactly 0 and 2 and not the
        // range between.
        QTest::newRow("special marks") << ChangeBuilder(fields(ChangeKind::Marks, field::Special, "*", {0, 2}))
                                       << "特別の印 (2件)" << false << QList<int>{0, 2};
        QTest::newRow("colours") << ChangeBuilder(fields(ChangeKind::Colours, field::Color, "clRed", {4}))
                                 << "色の変更 (1件)" << false << QList<int>{4};
        QTest::newRow("title") << ChangeBuilder(fields(ChangeKind::TitleChange, field::Title, "z", {1}))
                               << "タイトルの変更" << true << QList<int>{1};
        // One file move and two field edits in a single change: file, path and folder must go and
        // come back together.
        QTest::newRow("folder move") << ChangeBuilder([](TF_MAIN& w, const QString& favorites) {
            Change change;
            change.kind = ChangeKind::FolderMove;
            const EntryId id = w.rows().row(3).entryId;
            change.files.push_back(FileOperation::move(favorites + "/t3.url", favorites + "/sub", id));
            change.steps.push_back(StoreStep::setFields(
                {{id, field::FilePath, favorites + "/sub/t3.url"}, {id, field::Folder, QStringLiteral("sub")}}));
            return change;
        }) << "フォルダの移動" << true
                                     << QList<int>{3};
        QTest::newRow("address with its shortcut") << ChangeBuilder([](TF_MAIN& w, const QString& favorites) {
            Change change;
            change.kind = ChangeKind::AddressChange;
            const EntryId id = w.rows().row(2).entryId;
            change.files.push_back(FileOperation::rewrite(favorites + "/t2.url", shortcutBytes("t2"),
                                                          "[InternetShortcut]\r\nURL=https://moved/\r\n", id));
            change.steps.push_back(StoreStep::setFields({{id, field::Url, QStringLiteral("https://moved/")}}));
            return change;
        }) << "アドレスの変更 (1件)" << true << QList<int>{2};
        // Index 5 is the place after t0 to t4. The undo takes the new entry away again, so no row
        // is expected to be selected.
        QTest::newRow("import") << ChangeBuilder([](TF_MAIN&, const QString& favorites) {
            Change change;
            change.kind = ChangeKind::Import;
            change.files.push_back(FileOperation::write(favorites + "/new.url", shortcutBytes("new")));
            change.steps.push_back(StoreStep::insert({{5, kNoEntry, makeEntry("new", favorites + "/new.url")}}));
            return change;
        }) << "インポート (1件)" << false
                                << QList<int>{};
        // Replaces the five entries by one and touches no files, so the shortcuts of t0 to t4 stay
        // on disk throughout.
        QTest::newRow("restore") << ChangeBuilder([](TF_MAIN&, const QString&) {
            Change change;
            change.kind = ChangeKind::Restore;
            change.steps.push_back(StoreStep::replace({makeEntry("x", "/x.url")}));
            return change;
        }) << "バックアップから戻す"
                                 << true << QList<int>{};
    }

    void undoAndRedoEachKind()
    {
        QFETCH(ChangeBuilder, build);
        QVERIFY(openFive());
        const Seen before = seen();
        // Built after openFive, as the builders read ids from the window's rows.
        const Change change = build(*w, favorites());
        w->changes().apply(change);
        // A command that adds entries fills the list anew; the rows of the
        // others follow the store.
        if (std::any_of(change.steps.begin(), change.steps.end(),
                        [](const StoreStep& s) { return s.kind != StoreStep::Kind::SetFields; }))
            w->rebuildList();
        // Taken after any rebuild. The redo below gets no rebuild from the test, so it must bring
        // the list to this state by itself.
        const Seen after = seen();
        // Without a visible effect, the comparisons after undo and redo would hold for a change
        // that does nothing.
        QVERIFY(after != before);
        // Cuts off the menu text's fixed beginning: "元に戻す: 色の変更 (1件)" leaves "色の変更 (1件)".
        QTEST(undoItem()->text().mid(QStringLiteral("元に戻す: ").size()), "caption");

        // Makes the check below tell whether the undo saved, whatever applying the change did.
        ageDataFile();
        undoItem()->trigger();
        QCOMPARE(seen(), before);
        QTEST(dataFileWritten(), "saves");
        QTEST(selectedRows(), "selected");

        redoItem()->trigger();
        QCOMPARE(seen(), after);
    }

    void refusedUndoShowsTheReasonAndChangesNothing()
    {
        QVERIFY(openFive());
        w->changes().apply(deletion({1}));
        // Takes the name that the undo needs for the deleted shortcut, with other contents.
        writeBytes(favorites(QStringLiteral("t1.url")), "someone else's");
        // Includes the foreign file, so the comparison after the refusal also proves that its
        // contents were kept.
        const Seen before = seen();
        script->expectContaining(ScriptedPrompts::Error,
                                 QStringLiteral("「削除 (1件)」を元に戻せません。\r\n") +
                                     QStringLiteral("同じ名前のファイルがあるので書けません: ") +
                                     favorites(QStringLiteral("t1.url")));
        undoItem()->trigger();
        QCOMPARE(seen(), before);
        // The refused step stays next in line for undo and does not pass to redo.
        QCOMPARE(undoItem()->text(), QStringLiteral("元に戻す: 削除 (1件)"));
        QVERIFY(!redoItem()->isEnabled());
    }
};

// The Q_OBJECT class is defined in a source file, so its moc output has to be included after it.
QTEST_MAIN(UndoCommandsTest)
#include "undo_commands_test.moc"
