// Deleting entries, changing titles, moving shortcuts and deleting folders
// through the main window's menus and keys, headless.
#include "store/data_file.h"
#include "widgets/dialog_parts.h"
#include "edit/folder_browser.h"
#include "edit/tf_fol.h"
#include "edit/tf_ie_err.h"
#include "edit/tf_kaku.h"
#include "edit/title_input.h"
#include "support/helper_checks.h"
#include "support/posted_events.h"
#include "support/window_fixture.h"
#include "support/dialog_part.h"
#include "widgets/tab_strip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include <functional>

namespace {

// For deletion, which takes any number of rows. Title change and folder move need exactly one row
// and use the text below.
const QString kSelectRow = QStringLiteral("項目(Webサイト)を選択して下さい");
const QString kSelectOneRow = QStringLiteral("項目(Webサイト)を一つ選択して下さい");
// Expected once for each deletion confirmed with the file box ticked, however many rows are
// selected.
const QString kIeWarning = QStringLiteral(
    "ご注意！インターネットエクスプローラ(IE)側のお気に入りでも削除されます。\r\n\r\n"
    "ＩＥ側で削除しない場合は、キャンセルしチェック(レ点)をはずして下さい");
// Shown when the shortcut is already missing before a folder is chosen. The text after it,
// kMoveFailed, belongs to a move that was tried and did not succeed.
const QString kMoveImpossible = QStringLiteral(
    "フォルダの変更はできません。\r\n\r\n"
    "IE側で削除、変名もしくはフォルダが移動している可能性があります。\r\n"
    "IE側で削除していない場合は、こちらの情報を削除し取込みを実行して下さい。");
const QString kMoveFailed =
    QStringLiteral("何らかの原因で移動ができませんでした。\r\n\r\nIE側で削除、変名されている可能性があります。");
const QString kFolderQuestion = QStringLiteral(
    "選択したフォルダおよびフォルダ内のお気に入りを\r\n\r\n　すべて削除しますか？\r\n\r\n\r\n"
    "注意！！　ごみ箱へ移動されます\r\n注意！！　そのフォルダ内のすべてのファイル・サブフォルダも削除されます");
// A time without a fraction of a second, so that it reads back equal from the file system.
// dataFileWritten relies on that equality.
const QDateTime kLongAgo(QDate(2001, 2, 3), QTime(4, 5, 6));

using DialogAction = std::function<void(QWidget* dialog)>;

// Answers the modal dialogs the commands open, one action per dialog in
// the order they come; a dialog without an action is closed and recorded.
class DialogScript : public QObject {
public:
    // Modal dialogs run their own event loop inside the call that opened them, so the test cannot
    // act on them in sequence. The timer keeps firing in that loop and lets look() find each
    // dialog about 5 ms after it appears.
    DialogScript()
    {
        connect(&poll_, &QTimer::timeout, this, &DialogScript::look);
        poll_.start(5);
    }
    // Has to be called before the command that opens the dialog, since the command does not return
    // until the dialog is closed.
    void then(DialogAction action) { actions_.append(std::move(action)); }
    // Besides the dialogs that came unasked, this reports the actions left over: three queued and
    // two dialogs seen give "1 dialog(s) never came".
    QStringList problems() const
    {
        QStringList all = problems_;
        if (!actions_.isEmpty())
            all << QStringLiteral("%1 dialog(s) never came").arg(actions_.size());
        return all;
    }
    int seen() const { return seen_; }

private:
    // Runs on each tick and handles a dialog once: while the same one stays active, current_ makes
    // it return at once.
    void look()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == current_ || !modal->isVisible())
            return;
        // Noted before the action runs, because the action may click a button that spins an event
        // loop and brings look() in again for the same dialog.
        current_ = modal;
        ++seen_;
        // An unexpected dialog is rejected, since otherwise the command that opened it would wait
        // forever and the test would hang instead of failing.
        if (actions_.isEmpty()) {
            problems_ << QStringLiteral("unexpected dialog: ") + modal->windowTitle();
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            return;
        }
        // The action is taken off the list before it is called, so that a further dialog opened
        // during the call gets the next action and not this one again.
        actions_.takeFirst()(modal);
    }

    QTimer poll_;
    QList<DialogAction> actions_;
    QStringList problems_;
    // A QPointer turns null when its dialog is destroyed, so a later dialog created at the same
    // address is still seen as new.
    QPointer<QWidget> current_;
    // Counts unexpected dialogs too, so comparing it with a number proves that no extra one came.
    int seen_ = 0;
};

// Gives null for a dialog of another class and logs its object name. The callers check the result
// with QVERIFY before they use it.
template <typename T>
T* as(QWidget* dialog)
{
    auto* typed = qobject_cast<T*>(dialog);
    if (!typed)
        qWarning("a dialog of another kind: %s", qPrintable(dialog->objectName()));
    return typed;
}

// Creates the parent folders as needed, so a test can write below Favorites without preparing it.
// An existing file is truncated.
void writeFile(const QString& path, const QByteArray& bytes = "[InternetShortcut]\r\nURL=http://x/\r\n")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

void ageFile(const QString& path)
{
    QFile file(path);
    // The time can be set only on an open file, and ReadWrite opens it without truncating, so the
    // content stays.
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(kLongAgo, QFileDevice::FileModificationTime);
}

QDateTime modified(const QString& path)
{
    return QFileInfo(path).lastModified();
}

// Walks the browser's tree from its root down the given names and makes
// that folder the current one.
bool chooseFolder(FolderBrowser& browser, const QStringList& names)
{
    // For {"Work", "Tools"} this finds Work below the root, then Tools below Work. An empty list
    // of names makes the root itself current. When a name is not found, false is returned and the
    // tree's current folder is left alone.
    FolderTreeModel* model = part<FolderTreeModel>(browser, "Folders");
    watchModel(model);
    QModelIndex at = model->rootFolder();
    for (const QString& name : names) {
        // The model loads children on demand, so a level has to be fetched before its rows can be
        // searched.
        if (model->canFetchMore(at))
            model->fetchMore(at);
        QModelIndex next;
        for (int r = 0; r < model->rowCount(at); ++r)
            if (model->index(r, 0, at).data().toString() == name)
                next = model->index(r, 0, at);
        if (!next.isValid())
            return false;
        at = next;
    }
    part<QTreeView>(browser, "Tree")->setCurrentIndex(at);
    return true;
}

}  // namespace

// Each test gets its own temporary folder with the data file, Favorites and trash in it. The usual
// course is to open the window, select rows, queue the answers to the dialogs, trigger the
// command, and then compare the list, the store in memory, the saved file and the shortcut files.
class EditCommandsTest : public QObject, private WindowFixture {
    Q_OBJECT

private:
    QByteArray savedHome;
    QByteArray savedDataHome;
    // Tells an unset variable from an empty one, since qgetenv gives an empty array for both and
    // cleanup has to restore the right one.
    bool hadDataHome = false;
    std::unique_ptr<DialogScript> dialogs;

    // Without an argument this is the Favorites folder itself, with no trailing slash.
    QString favorites(const QString& relative = {}) const
    {
        const QString root = dir->filePath(QStringLiteral("Favorites"));
        return relative.isEmpty() ? root : root + QLatin1Char('/') + relative;
    }
    QString dataFile() const { return dir->filePath(QStringLiteral("mizuoidata.txt")); }

    // Opens the window on entries, with the data file dated long ago so
    // that a write shows.
    [[nodiscard]] bool open(const QList<Entry>& entries)
    {
        VERIFY_OR_FALSE(openWindow(entries));
        // Dated back after the window has opened, so that writes made while setting up do not
        // count as writes of the command under test.
        ageFile(dataFile());
        QApplication::setActiveWindow(w.get());
        // Keyboard focus and key events need an active window, so the list gets the focus only
        // after this wait.
        VERIFY_OR_FALSE(QTest::qWaitForWindowActive(w.get()));
        w->listView().setFocus();
        return true;
    }
    // Ten entries t0 … t9, each with its shortcut file in the Favorites
    // folder, shown in that order.
    [[nodiscard]] bool openTen()
    {
        // The titles sort into the order in which they are created, so row i of the list and entry
        // i of the store are the same favorite here. Tests that use other titles cannot count on
        // that.
        QList<Entry> entries;
        for (int i = 0; i < 10; ++i) {
            const QString name = QStringLiteral("t%1").arg(i);
            writeFile(favorites(name + QStringLiteral(".url")));
            entries << makeEntry(name, favorites(name + QStringLiteral(".url")));
        }
        VERIFY_OR_FALSE(open(entries));
        COMPARE_OR_FALSE(shownTitles(), (QStringList{"t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8", "t9"}));
        return true;
    }
    // Titles in the order of the list, which may differ from the order of the store that
    // storedTitles gives. Two entries stored as "o", "k" are shown as "k", "o".
    QStringList shownTitles() const
    {
        QStringList titles;
        for (const ListRow& row : w->rows().rows())
            titles << row.fields[field::Title];
        return titles;
    }
    QStringList storedTitles(const TSM& store) const
    {
        QStringList titles;
        for (int e = 0; e < store.entryCount(); ++e)
            titles << store.field(e, field::Title);
        return titles;
    }
    // The entries the data file holds now.
    TSM savedStore() const
    {
        // A fresh store filled from disk, independent of the one the window holds, so it shows
        // what was really saved.
        TSM store;
        DataFile(dataFile()).load(store);
        return store;
    }
    // Any write gives the file a new modification time, so a time other than kLongAgo means a
    // write since open().
    bool dataFileWritten() const { return modified(dataFile()) != kLongAgo; }
    // The numbers are rows of the list as now shown, not entry numbers, and they shift after a
    // deletion.
    void select(const QList<int>& rows)
    {
        w->listView().clearSelection();
        for (int r : rows)
            w->listView().selectionModel()->select(w->rows().index(r, 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Returns only when the modal dialogs of the command are closed, so the answers to them have
    // to be queued before this call.
    void trigger(const char* item) { w->menuItem(QString::fromLatin1(item))->trigger(); }

private slots:
    void initTestCase()
    {
        // Saved once before the first test; init overwrites both variables for each test and
        // cleanup puts these values back.
        savedHome = qgetenv("HOME");
        savedDataHome = qgetenv("XDG_DATA_HOME");
        hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    }
    void init()
    {
        openFolder();
        dialogs = std::make_unique<DialogScript>();
        // The Favorites folder and the trash lie in the temporary folder.
        qputenv("HOME", dir->path().toUtf8());
        // The trash is looked for below XDG_DATA_HOME, so deleted files end up in data/Trash of
        // the temporary folder and not in the trash of whoever runs the test.
        qputenv("XDG_DATA_HOME", dir->filePath(QStringLiteral("data")).toUtf8());
    }
    void cleanup()
    {
        // Asked before the script is destroyed in the next step. The checks come at the very end,
        // after the environment is restored, so a failure does not leak a changed HOME into later
        // tests.
        const QStringList shownDialogs = dialogs->problems();
        dialogs.reset();
        const QStringList problems = closeFolder();
        qputenv("HOME", savedHome);
        if (hadDataHome)
            qputenv("XDG_DATA_HOME", savedDataHome);
        else
            qunsetenv("XDG_DATA_HOME");
        VERIFY_NO_PROMPT_PROBLEMS(shownDialogs);
        VERIFY_NO_PROMPT_PROBLEMS(problems);
    }

    // --- Entry deletion ---------------------------------------------------

    void deleteThroughTheMenu_data()
    {
        QTest::addColumn<QList<int>>("selection");
        QTest::addColumn<bool>("deleteFiles");
        QTest::addColumn<QList<int>>("missing");  // rows whose files are gone beforehand
        QTest::addColumn<QList<int>>("outside");  // rows whose files lie outside the Favorites
        QTest::addColumn<int>("switchOffAt");     // the report that ticks "do not show again"
        QTest::addColumn<QStringList>("reports");

        QTest::newRow("rows 2 5 7, store and list only")
            << QList<int>{2, 5, 7} << false << QList<int>{} << QList<int>{} << -1 << QStringList{};
        QTest::newRow("rows 2 5 7 with their files")
            << QList<int>{2, 5, 7} << true << QList<int>{} << QList<int>{} << -1 << QStringList{};
        // Rows are handled from the bottom up, so t7 is reported before t2. Between them t5 is
        // deleted without a report, since its file exists.
        QTest::newRow("a report per failed file, the bottom row first")
            << QList<int>{2, 5, 7} << true << QList<int>{2, 7} << QList<int>{} << -1 << QStringList{"t7", "t2"};
        // All three files are missing, but the box ticked at the report for t7 silences those for
        // t5 and t2. Their entries are deleted all the same.
        QTest::newRow("reports switched off at the first")
            << QList<int>{2, 5, 7} << true << QList<int>{2, 5, 7} << QList<int>{} << 0 << QStringList{"t7"};
        // The entry goes, but its file stays on disk and is reported as a file that could not be
        // deleted.
        QTest::newRow("a file outside the Favorites is never deleted")
            << QList<int>{3} << true << QList<int>{} << QList<int>{3} << -1 << QStringList{"t3"};
        // Without the file option the files are not touched, so missing ones are no reason for a
        // report.
        QTest::newRow("missing files without the file option")
            << QList<int>{0, 9} << false << QList<int>{0, 9} << QList<int>{} << -1 << QStringList{};
    }
    void deleteThroughTheMenu()
    {
        QFETCH(QList<int>, selection);
        QFETCH(bool, deleteFiles);
        QFETCH(QList<int>, missing);
        QFETCH(QList<int>, outside);
        QFETCH(int, switchOffAt);
        QFETCH(QStringList, reports);

        QList<Entry> entries;
        QStringList paths;
        for (int i = 0; i < 10; ++i) {
            const QString name = QStringLiteral("t%1.url").arg(i);
            const QString path =
                outside.contains(i) ? dir->filePath(QStringLiteral("Outside/") + name) : favorites(name);
            // A missing file is never created, though its entry still names the path. That is the
            // state of a favorite deleted elsewhere.
            if (!missing.contains(i))
                writeFile(path);
            paths << path;
            entries << makeEntry(QStringLiteral("t%1").arg(i), path);
        }
        QVERIFY(open(entries));
        select(selection);

        // Registered ahead of the trigger, though it is shown only after the confirmation has been
        // accepted with the box ticked.
        if (deleteFiles)
            script->expect(ScriptedPrompts::WarningOkCancel, kIeWarning);
        dialogs->then([&](QWidget* dialog) {
            TF_KAKU* kaku = as<TF_KAKU>(dialog);
            QVERIFY(kaku);
            QCOMPARE(kaku->windowTitle(), QStringLiteral("削除の確認画面"));
            // One selected row is named in the confirmation, as in 「t3」 for row 3; several rows
            // get a general text instead.
            QCOMPARE(part<QLabel>(*kaku, "LBL_TITLE")->text(), selection.size() == 1 ? QStringLiteral("「t%1」").arg(selection.front())
                                                                    : QStringLiteral("選択しているすべての項目"));
            part<QCheckBox>(*kaku, "CHK_IE")->setChecked(deleteFiles);
            QTest::mouseClick(part<QPushButton>(*kaku, "OKBtn"), Qt::LeftButton);
        });
        QStringList reported;
        QList<bool> writtenAtReport;
        // The index is captured by value because these actions run long after the loop has ended;
        // the other variables are captured by reference to collect the results.
        for (int i = 0; i < reports.size(); ++i)
            dialogs->then([&, i](QWidget* dialog) {
                TF_IE_ERR* report = as<TF_IE_ERR>(dialog);
                QVERIFY(report);
                reported << part<QLabel>(*report, "LBL_TITLE")->text();
                // Taken while the report is open, that is in the middle of the deletion, to catch
                // a save made between two rows.
                writtenAtReport << dataFileWritten();
                part<QCheckBox>(*report, "CHK_OFF")->setChecked(i == switchOffAt);
                QTest::mouseClick(part<QPushButton>(*report, "OKBtn"), Qt::LeftButton);
            });

        trigger("POP_DELETE");

        // One confirmation and the expected reports, nothing more.
        QCOMPARE(dialogs->seen(), 1 + reports.size());
        QCOMPARE(reported, reports);
        // The data file is written after the last row, never in between.
        QVERIFY(!writtenAtReport.contains(true));
        QVERIFY(dataFileWritten());
        VERIFY_NO_PROMPT_PROBLEMS(script->problems());

        QStringList remaining;
        for (int i = 0; i < 10; ++i)
            if (!selection.contains(i))
                remaining << QStringLiteral("t%1").arg(i);
        QCOMPARE(shownTitles(), remaining);
        QCOMPARE(storedTitles(w->store()), remaining);
        QCOMPARE(storedTitles(savedStore()), remaining);
        for (int i = 0; i < 10; ++i) {
            // A file should be gone if it was missing from the start, or if it was selected, the
            // file option was on and it lay inside Favorites. For row 3 outside Favorites the last
            // condition fails, so its file has to exist still.
            const bool gone = missing.contains(i) || (deleteFiles && selection.contains(i) && !outside.contains(i));
            QVERIFY2(QFileInfo::exists(paths[i]) != gone, qPrintable(paths[i]));
        }
    }

    // The point of the "重複" tab: delete the extra copy and its shortcut
    // file there, and the tab shows what still has a copy.
    void deleteOneCopyInTheDuplicatesTab()
    {
        // Two pairs share an address, copy with keep and other with other2, while alone has no
        // partner and must not appear in the tab.
        QList<Entry> entries;
        for (const char* name : {"copy", "keep", "alone", "other", "other2"}) {
            const QString path = favorites(QString::fromLatin1(name) + QStringLiteral(".url"));
            writeFile(path);
            Entry e = makeEntry(QString::fromLatin1(name), path);
            e[field::Url] = QString::fromLatin1(name).startsWith(QLatin1String("other"))
                                ? QStringLiteral("http://other.example/")
                                : QString::fromLatin1(name) == QLatin1String("alone") ? QStringLiteral("http://alone/")
                                                                                         : QStringLiteral("https://Same.example/");
            entries << e;
        }
        QVERIFY(open(entries));
        w->showTab(13);
        // Copies stand together as a group, which is an order unlike that of the store, where copy
        // is entry 0.
        QCOMPARE(shownTitles(), (QStringList{"other", "other2", "copy", "keep"}));
        QCOMPARE(w->statusText(), QStringLiteral("重複 2組 4件"));
        // Row 2 of this tab is "copy". A deletion that took the row number for an entry number
        // would remove "alone" instead.
        select({2});

        script->expect(ScriptedPrompts::WarningOkCancel, kIeWarning);
        dialogs->then([&](QWidget* dialog) {
            TF_KAKU* kaku = as<TF_KAKU>(dialog);
            QVERIFY(kaku);
            part<QCheckBox>(*kaku, "CHK_IE")->setChecked(true);
            QTest::mouseClick(part<QPushButton>(*kaku, "OKBtn"), Qt::LeftButton);
        });
        trigger("POP_DELETE");

        QVERIFY(!QFileInfo::exists(favorites(QStringLiteral("copy.url"))));
        QVERIFY(QFileInfo::exists(favorites(QStringLiteral("keep.url"))));
        // The file still holds "keep": leaving the tab is a matter of what is shown, and the entry
        // itself is not deleted.
        QCOMPARE(storedTitles(savedStore()), (QStringList{"keep", "alone", "other", "other2"}));
        QCOMPARE(shownTitles(), (QStringList{"other", "other2"}));  // "keep" is the only copy now
        // Deleting one row takes two off the count, from 4 to 2, because a group with a single
        // member is no duplicate any more.
        QCOMPARE(w->statusText(), QStringLiteral("重複 1組 2件"));
    }

    // "Do not show again" holds for one run of the command. The first run reports t2 and is
    // silenced for t1; the second has to report t6 again.
    void reportsComeBackOnTheNextRun()
    {
        QVERIFY(openTen());
        for (int i : {1, 2, 6})
            QVERIFY(QFile::remove(favorites(QStringLiteral("t%1.url").arg(i))));
        QStringList reported;
        // Shared by both runs, so the second one starts from the same answers as the first.
        const auto confirmWithFiles = [](QWidget* dialog) {
            TF_KAKU* kaku = as<TF_KAKU>(dialog);
            QVERIFY(kaku);
            part<QCheckBox>(*kaku, "CHK_IE")->setChecked(true);
            QTest::mouseClick(part<QPushButton>(*kaku, "OKBtn"), Qt::LeftButton);
        };
        const auto reportAndSwitchOff = [&](QWidget* dialog) {
            TF_IE_ERR* report = as<TF_IE_ERR>(dialog);
            QVERIFY(report);
            reported << part<QLabel>(*report, "LBL_TITLE")->text();
            part<QCheckBox>(*report, "CHK_OFF")->setChecked(true);
            QTest::mouseClick(part<QPushButton>(*report, "OKBtn"), Qt::LeftButton);
        };

        select({1, 2});
        script->expect(ScriptedPrompts::WarningOkCancel, kIeWarning);
        dialogs->then(confirmWithFiles);
        dialogs->then(reportAndSwitchOff);
        trigger("POP_DELETE");
        QCOMPARE(reported, QStringList{"t2"});

        // With t1 and t2 gone the list reads t0, t3, t4, t5, t6, so row 4 is t6, the third
        // favorite without a file.
        select({4});  // t6 now
        QCOMPARE(w->rows().row(4).fields[field::Title], QStringLiteral("t6"));
        script->expect(ScriptedPrompts::WarningOkCancel, kIeWarning);
        dialogs->then(confirmWithFiles);
        dialogs->then(reportAndSwitchOff);
        trigger("POP_DELETE");
        QCOMPARE(reported, (QStringList{"t2", "t6"}));
        QCOMPARE(shownTitles(), (QStringList{"t0", "t3", "t4", "t5", "t7", "t8", "t9"}));
    }

    // The two ways out before anything is deleted: nothing selected, and the confirmation
    // cancelled.
    void deletionStoppedEarlyChangesNothing_data()
    {
        QTest::addColumn<QList<int>>("selection");
        QTest::addColumn<bool>("confirmationCancelled");
        QTest::newRow("no row selected: the warning, no confirmation") << QList<int>{} << false;
        QTest::newRow("the confirmation cancelled with the file option ticked") << QList<int>{4} << true;
    }
    void deletionStoppedEarlyChangesNothing()
    {
        QFETCH(QList<int>, selection);
        QFETCH(bool, confirmationCancelled);
        QVERIFY(openTen());
        select(selection);
        // The box is ticked before Cancel is pressed and no file warning is expected, so the
        // warning belongs to accepting the confirmation, not to ticking the box.
        if (confirmationCancelled)
            dialogs->then([](QWidget* dialog) {
                TF_KAKU* kaku = as<TF_KAKU>(dialog);
                QVERIFY(kaku);
                part<QCheckBox>(*kaku, "CHK_IE")->setChecked(true);
                QTest::mouseClick(part<QPushButton>(*kaku, "CancelBtn"), Qt::LeftButton);
            });
        else
            script->expect(ScriptedPrompts::Warning, kSelectRow);

        trigger("neoPOP_DELETE");

        QCOMPARE(dialogs->seen(), confirmationCancelled ? 1 : 0);
        VERIFY_NO_PROMPT_PROBLEMS(script->problems());
        QCOMPARE(w->rows().rowCount(), 10);
        // List, store, data file and shortcut are each checked, since a half-done deletion could
        // show in just one of them.
        QCOMPARE(w->store().entryCount(), 10);
        QVERIFY(!dataFileWritten());
        QVERIFY(QFileInfo::exists(favorites(QStringLiteral("t4.url"))));
    }

    // The Delete key is the Edit menu's shortcut wherever the focus is in
    // the window; what it does depends on the focus.
    void deleteKeyFollowsTheFocus_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("confirmation");
        QTest::newRow("list") << QStringLiteral("list") << Qt::KeyboardModifiers() << true;
        QTest::newRow("list with Shift") << QStringLiteral("list") << Qt::KeyboardModifiers(Qt::ShiftModifier) << true;
        // The modifiers make no difference in the list: each combination has to lead to the same
        // single confirmation.
        QTest::newRow("list with Ctrl") << QStringLiteral("list") << Qt::KeyboardModifiers(Qt::ControlModifier) << true;
        QTest::newRow("list with Alt") << QStringLiteral("list") << Qt::KeyboardModifiers(Qt::AltModifier) << true;
        // A row is selected in these cases too, so it is the focus alone that keeps the key from
        // deleting it.
        QTest::newRow("search button") << QStringLiteral("button") << Qt::KeyboardModifiers() << false;
        QTest::newRow("tab strip") << QStringLiteral("tabs") << Qt::KeyboardModifiers() << false;
    }
    void deleteKeyFollowsTheFocus()
    {
        QFETCH(QString, focus);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, confirmation);
        QVERIFY(openTen());
        select({3});
        // The key is sent to the widget that has the focus, as a real key press would be: the
        // list, the search button, or a button inside the tab strip.
        QWidget* target = &w->listView();
        if (focus == QLatin1String("button"))
            target = &w->searchButton();
        else if (focus == QLatin1String("tabs"))
            target = w->tabStrip().findChild<QToolButton*>();
        QVERIFY(target);
        target->setFocus();
        // Makes sure the focus really moved; otherwise the cases without a confirmation could pass
        // or fail for the wrong reason.
        QCOMPARE(QApplication::focusWidget(), target);

        if (confirmation)
            dialogs->then([](QWidget* dialog) {
                TF_KAKU* kaku = as<TF_KAKU>(dialog);
                QVERIFY(kaku);
                QCOMPARE(part<QLabel>(*kaku, "LBL_TITLE")->text(), QStringLiteral("「t3」"));
                QTest::mouseClick(part<QPushButton>(*kaku, "OKBtn"), Qt::LeftButton);
            });
        QTest::keyClick(target, Qt::Key_Delete, modifiers);
        deliverPostedEvents();  // a second confirmation would be queued by now

        // Exactly one confirmation is allowed. The key could reach both the menu shortcut and the
        // list, which would show as a second dialog.
        QCOMPARE(dialogs->seen(), confirmation ? 1 : 0);
        QCOMPARE(w->rows().rowCount(), confirmation ? 9 : 10);
        QCOMPARE(shownTitles().contains(QStringLiteral("t3")), !confirmation);
        QCOMPARE(dataFileWritten(), confirmation);
    }

    void deleteKeyInTheSearchBoxEditsItsText_data()
    {
        QTest::addColumn<bool>("throughTheMenu");
        QTest::newRow("the key") << false;
        QTest::newRow("the Edit menu item") << true;
    }
    void deleteKeyInTheSearchBoxEditsItsText()
    {
        QFETCH(bool, throughTheMenu);
        QVERIFY(openTen());
        // Two rows are selected on purpose, so a Delete that leaked from the search box to the
        // list would have something to delete.
        select({0, 1});
        QComboBox& box = w->searchBox();
        QLineEdit* edit = box.lineEdit();
        box.setFocus();
        // An editable combo box shares its focus with its line edit, so either of the two may
        // report having it.
        QVERIFY(edit->hasFocus() || box.hasFocus());
        // The Edit menu item and the key have to behave alike while the search box has the focus,
        // so both run through the same steps.
        const auto pressDelete = [&] {
            if (throughTheMenu)
                trigger("neoPOP_DELETE");
            else
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        };

        // The emoji takes two UTF-16 units, which makes this text six units long. The caret is put
        // after あ, at position 1.
        box.setEditText(QStringLiteral("あい\U0001F600うえ"));
        edit->setCursorPosition(1);
        pressDelete();  // the character after the caret
        QCOMPARE(edit->text(), QStringLiteral("あ\U0001F600うえ"));
        QCOMPARE(edit->cursorPosition(), 1);
        // A delete of a single unit would leave half a surrogate pair before うえ; both units have
        // to go in one press.
        pressDelete();  // a character outside the BMP goes whole
        QCOMPARE(edit->text(), QStringLiteral("あうえ"));
        // Start 1 and length 2 cover うえ, so one press removes both characters and leaves あ.
        edit->setSelection(1, 2);
        pressDelete();  // the selection
        QCOMPARE(edit->text(), QStringLiteral("あ"));
        // Moves the caret to the end without selecting, so there is neither a selection nor a
        // following character to delete.
        edit->end(false);
        pressDelete();  // nothing after the caret
        QCOMPARE(edit->text(), QStringLiteral("あ"));

        QCOMPARE(dialogs->seen(), 0);
        QCOMPARE(w->rows().rowCount(), 10);
        // Editing the text must not disturb the selection in the list either.
        QCOMPARE(w->selectedRows(), (std::vector<int>{0, 1}));
        QVERIFY(!dataFileWritten());
    }

    // --- Title change -----------------------------------------------------

    void titleChange_data()
    {
        // "changed" says whether the typed text should become the title. It is true for the
        // unchanged text as well, where the data file is nevertheless not written.
        QTest::addColumn<QList<int>>("selection");
        QTest::addColumn<bool>("entryGone");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("changed");

        QTest::newRow("no row: the warning") << QList<int>{} << false << false << QString() << false;
        QTest::newRow("two rows: the warning") << QList<int>{1, 2} << false << false << QString() << false;
        // The blanks around the text are kept as typed. The row also stays at place 6, because the
        // list is not sorted again after the change.
        QTest::newRow("a new title, kept in its place although it sorts first")
            << QList<int>{6} << false << true << QStringLiteral("  ああ新しい ") << true;
        QTest::newRow("an empty title") << QList<int>{6} << false << true << QString() << true;
        QTest::newRow("unchanged text accepted: the same bytes, not written again")
            << QList<int>{6} << false << true << QStringLiteral("t6") << true;
        QTest::newRow("cancelled") << QList<int>{6} << false << false << QStringLiteral("捨てる") << false;
        // The dialog still opens, since the row is there, but accepting it changes nothing because
        // the row has no entry behind it.
        QTest::newRow("a row without an entry") << QList<int>{6} << true << true << QStringLiteral("x") << false;
    }
    void titleChange()
    {
        QFETCH(QList<int>, selection);
        QFETCH(bool, entryGone);
        QFETCH(bool, accept);
        QFETCH(QString, typed);
        QFETCH(bool, changed);
        QVERIFY(openTen());
        select(selection);
        // Takes the entry out behind the list's back, so row 6 stays on screen while the store no
        // longer holds t6.
        if (entryGone)
            w->store().removeEntries({6});

        if (selection.size() != 1) {
            script->expect(ScriptedPrompts::Warning, kSelectOneRow);
        } else {
            dialogs->then([&](QWidget* dialog) {
                TitleInputBox* box = as<TitleInputBox>(dialog);
                QVERIFY(box);
                QCOMPARE(box->windowTitle(), QStringLiteral("タイトルの変更"));
                QCOMPARE(part<QLineEdit>(*box, "EDT_TITLE")->text(), QStringLiteral("t6"));
                // The old title comes up fully selected, so typing replaces it.
                QCOMPARE(part<QLineEdit>(*box, "EDT_TITLE")->selectedText(), QStringLiteral("t6"));
                part<QLineEdit>(*box, "EDT_TITLE")->clear();
                QInputMethodEvent input;
                // The text is committed the way an input method does it, since Japanese text does
                // not come from single key presses. An empty commit leaves the cleared field
                // empty.
                input.setCommitString(typed);
                QCoreApplication::sendEvent(part<QLineEdit>(*box, "EDT_TITLE"), &input);
                // Return accepts and Escape cancels, so this also checks that the dialog answers
                // to both keys.
                QTest::keyClick(part<QLineEdit>(*box, "EDT_TITLE"), accept ? Qt::Key_Return : Qt::Key_Escape);
            });
        }

        trigger("neoPOP_TL_CHG");

        QCOMPARE(dialogs->seen(), selection.size() == 1 ? 1 : 0);
        const QString title = changed ? typed : QStringLiteral("t6");
        QCOMPARE(w->rows().row(6).fields[field::Title], title);
        QCOMPARE(w->rows().rowCount(), 10);
        // The command keeps the selection as it was, whether it changed a title, was cancelled or
        // stopped at the warning.
        QCOMPARE(w->selectedRows(), std::vector<int>(selection.begin(), selection.end()));
        // A save that would write the bytes already there writes nothing
        // (and so keeps no backup of the same version).
        QCOMPARE(dataFileWritten(), changed && title != QStringLiteral("t6"));
        // With the entry removed, index 6 of the store is the former t7, so these comparisons
        // would look at another favorite.
        if (!entryGone) {
            QCOMPARE(w->store().field(6, field::Title), title);
            QCOMPARE(savedStore().field(6, field::Title), title);
            QCOMPARE(w->store().field(6, field::FilePath), favorites(QStringLiteral("t6.url")));
        }
        // Just the title is changed; the shortcut file keeps its name and stays where it was.
        QVERIFY(QFileInfo::exists(favorites(QStringLiteral("t6.url"))));
    }

    // --- Folder move ------------------------------------------------------

    void folderMove_data()
    {
        QTest::addColumn<QString>("source");  // below the Favorites folder
        QTest::addColumn<QString>("folder");  // the entry's Folder field
        QTest::addColumn<bool>("sourceThere");
        QTest::addColumn<QString>("chosen");   // below the Favorites folder; "-" cancels
        QTest::addColumn<QString>("warning");  // the one warning expected, if any
        QTest::addColumn<QString>("movedTo");  // below the Favorites folder; empty: not moved
        QTest::addColumn<QString>("newFolder");

        // In the Favorites folder itself an entry has an empty Folder field, so "Links" becomes
        // "".
        QTest::newRow("into the Favorites folder itself") << "Links/news.url"
                                                          << "Links" << true << "" << QString() << "news.url"
                                                          << "";
        // The field takes the last folder name and not the path: a move to Work/Tools stores
        // "Tools".
        QTest::newRow("two levels down: the folder's own name")
            << "news.url"
            << "" << true << "Work/Tools" << QString() << "Work/Tools/news.url"
            << "Tools";
        // Work already holds a news.url. The move has to fail with a warning and leave both files
        // and the entry as they are.
        QTest::newRow("a file of that name in the chosen folder") << "Links/news.url"
                                                                  << "Links" << true << "Work" << kMoveFailed << ""
                                                                  << "";
        // The missing file is found before the browser opens, so the warning is the only thing
        // shown and the "-" is not used.
        QTest::newRow("the source file is missing") << "Links/gone.url"
                                                    << "Links" << false << "-" << kMoveImpossible << ""
                                                    << "";
        QTest::newRow("the browser cancelled") << "Links/news.url"
                                               << "Links" << true << "-" << QString() << ""
                                               << "";
    }
    void folderMove()
    {
        QFETCH(QString, source);
        QFETCH(QString, folder);
        QFETCH(bool, sourceThere);
        QFETCH(QString, chosen);
        QFETCH(QString, warning);
        QFETCH(QString, movedTo);
        QFETCH(QString, newFolder);

        QVERIFY(QDir().mkpath(favorites(QStringLiteral("Work/Tools"))));
        QVERIFY(QDir().mkpath(favorites(QStringLiteral("Links"))));
        // Different content from the moved file, so the final checks can tell an overwritten file
        // from an untouched one.
        writeFile(favorites(QStringLiteral("Work/news.url")), "already here");
        if (sourceThere)
            writeFile(favorites(source), "the moved one");
        Entry moved = makeEntry(QStringLiteral("ニュース"), favorites(source));
        moved[field::Folder] = folder;
        // The moved entry is number 1 in the store but row 2 in the list, where ニュース sorts after a
        // and z. The checks below use both numbers.
        QVERIFY(open({makeEntry(QStringLiteral("a"), favorites(QStringLiteral("a.url"))), moved,
                      makeEntry(QStringLiteral("z"), favorites(QStringLiteral("z.url")))}));
        QCOMPARE(shownTitles(), (QStringList{"a", "z", "ニュース"}));
        select({2});

        if (sourceThere) {
            dialogs->then([&](QWidget* dialog) {
                FolderBrowser* browser = as<FolderBrowser>(dialog);
                QVERIFY(browser);
                // The present folder is named in the text only if the entry has one; with an empty
                // Folder field the sentence stops after the request.
                QCOMPARE(part<QLabel>(*browser, "LBL_TEXT")->text(), folder.isEmpty()
                                                        ? QStringLiteral("移動先のﾌｫﾙﾀﾞを選択して下さい。")
                                                        : QStringLiteral("移動先のﾌｫﾙﾀﾞを選択して下さい。 現在は ") +
                                                              folder + QStringLiteral(" です"));
                // The browser starts at Favorites, so a folder above it cannot be reached from its
                // root.
                QCOMPARE(part<FolderTreeModel>(*browser, "Folders")->pathOf(part<FolderTreeModel>(*browser, "Folders")->rootFolder()), favorites());
                if (chosen == QLatin1String("-")) {
                    QTest::mouseClick(part<QPushButton>(*browser, "CancelBtn"), Qt::LeftButton);
                    return;
                }
                QVERIFY(chooseFolder(*browser, chosen.isEmpty() ? QStringList{} : chosen.split(QLatin1Char('/'))));
                QTest::mouseClick(part<QPushButton>(*browser, "OKBtn"), Qt::LeftButton);
            });
        }
        if (!warning.isEmpty())
            script->expect(ScriptedPrompts::Warning, warning);

        trigger("POP_FOL_M");

        QCOMPARE(dialogs->seen(), sourceThere ? 1 : 0);
        // Without a move the old path and folder are expected, so the same comparisons serve the
        // successful, failed and cancelled cases.
        const QString path = movedTo.isEmpty() ? favorites(source) : favorites(movedTo);
        const QString expectedFolder = movedTo.isEmpty() ? folder : newFolder;
        const int entry = 1;
        QCOMPARE(w->store().field(entry, field::FilePath), path);
        QCOMPARE(w->store().field(entry, field::Folder), expectedFolder);
        // The row stays in its place with the new values.
        QCOMPARE(w->rows().row(2).fields[field::Title], QStringLiteral("ニュース"));
        QCOMPARE(w->rows().row(2).fields[field::FilePath], path);
        QCOMPARE(w->rows().row(2).fields[field::Folder], expectedFolder);
        // The file is saved only when something moved; a warning or a cancel leaves it unwritten.
        QCOMPARE(dataFileWritten(), !movedTo.isEmpty());
        QCOMPARE(savedStore().field(entry, field::FilePath), path);
        // After a move the source has to be gone, which tells a move from a copy.
        QCOMPARE(QFileInfo::exists(favorites(source)), sourceThere && movedTo.isEmpty());
        if (sourceThere)
            QCOMPARE(readBytes(path), QByteArray("the moved one"));
        // Holds in all cases, above all in the one where the names collide: the file in the way
        // keeps its content.
        QCOMPARE(readBytes(favorites(QStringLiteral("Work/news.url"))), QByteArray("already here"));
    }

    void folderMoveNeedsExactlyOneRow()
    {
        QVERIFY(openTen());
        // None and two are the cases on either side of the single row the command needs. No folder
        // browser may open for them.
        for (const QList<int>& selection : {QList<int>{}, QList<int>{1, 8}}) {
            select(selection);
            script->expect(ScriptedPrompts::Warning, kSelectOneRow);
            trigger("neoPOP_FOL_M");
        }
        QCOMPARE(dialogs->seen(), 0);
        QVERIFY(!dataFileWritten());
    }

    // --- Folder deletion --------------------------------------------------

    void folderDeletionFromTheMenu()
    {
        // Old goes to the trash later. Keep and its empty subfolder stay, to show that the other
        // lines survive and that an empty folder is listed too.
        writeFile(favorites(QStringLiteral("Old/o.url")));
        writeFile(favorites(QStringLiteral("Keep/k.url")));
        QVERIFY(QDir().mkpath(favorites(QStringLiteral("Keep/Inner"))));
        QVERIFY(open({makeEntry(QStringLiteral("o"), favorites(QStringLiteral("Old/o.url"))),
                      makeEntry(QStringLiteral("k"), favorites(QStringLiteral("Keep/k.url")))}));
        // The ideographic space U+3000, which stands between a folder's path and its count in each
        // line of the dialog.
        const QString space(QChar(0x3000));

        QStringList before;
        QStringList after;
        bool openAfterDeletion = false;
        dialogs->then([&](QWidget* dialog) {
            TF_FOL* fol = as<TF_FOL>(dialog);
            QVERIFY(fol);
            for (int i = 0; i < fol->lineCount(); ++i)
                before << fol->lineText(i);
            // TSM2 holds the full paths in the order of the lines, so the position found there is
            // also the line to tick.
            const int old = int(fol->TSM2.indexOf(favorites(QStringLiteral("Old"))));
            QVERIFY(old >= 0);
            fol->setTicked(old, true);
            // The question appears while the folder dialog is still open, so it is registered from
            // inside the action, just before the click that brings it up.
            script->expect(ScriptedPrompts::Confirm, kFolderQuestion, true);
            QTest::mouseClick(part<QPushButton>(*fol, "OKBtn"), Qt::LeftButton);
            // Deleting leaves the dialog open with its lines read anew, which is why Cancel is
            // needed below to end the command.
            openAfterDeletion = fol->isVisible();
            for (int i = 0; i < fol->lineCount(); ++i)
                after << fol->lineText(i);
            QTest::mouseClick(part<QPushButton>(*fol, "CancelBtn"), Qt::LeftButton);
        });

        trigger("MN_FOL_DEL");

        QCOMPARE(dialogs->seen(), 1);
        // Breadth-first: both first-level folders, in the system's order, then Keep/Inner.
        QCOMPARE(before.size(), 3);
        QCOMPARE(before.last(), "Keep/Inner" + space + "0");
        // Checked by presence and not by position, because the system may return the two
        // first-level folders in either order.
        QVERIFY(before.contains("Keep" + space + "1") && before.contains("Old" + space + "1"));
        QVERIFY(openAfterDeletion);
        QCOMPARE(after, (QStringList{"Keep" + space + "1", "Keep/Inner" + space + "0"}));
        QVERIFY(!QFileInfo::exists(favorites(QStringLiteral("Old"))));
        // The folder is in the trash with its content, so it was moved and not erased.
        QVERIFY(QFileInfo::exists(dir->filePath(QStringLiteral("data/Trash/files/Old/o.url"))));
        // The store and the list stay as they were.
        QCOMPARE(shownTitles(), (QStringList{"k", "o"}));
        // Entry o still names a file that is now in the trash: deleting a folder does not remove
        // the favorites that pointed into it.
        QCOMPARE(w->store().entryCount(), 2);
        QVERIFY(!dataFileWritten());

        // One step to take back: the folder comes back whole, and goes
        // again with redo.
        QAction* undo = w->menuItem(QStringLiteral("MN_UNDO"));
        QAction* redo = w->menuItem(QStringLiteral("MN_REDO"));
        QCOMPARE(undo->text(), QStringLiteral("元に戻す: フォルダの削除"));
        undo->trigger();
        // The content is compared, not just the existence, to show that the file came back intact.
        QCOMPARE(readBytes(favorites(QStringLiteral("Old/o.url"))),
                 QByteArray("[InternetShortcut]\r\nURL=http://x/\r\n"));
        QVERIFY(!QFileInfo::exists(dir->filePath(QStringLiteral("data/Trash/files/Old"))));
        // The trash keeps a .trashinfo record beside the files. Undo has to remove both, or the
        // trash would go on listing a folder it no longer holds.
        QVERIFY(!QFileInfo::exists(dir->filePath(QStringLiteral("data/Trash/info/Old.trashinfo"))));
        QCOMPARE(redo->text(), QStringLiteral("やり直し: フォルダの削除"));
        // Redo goes through the trash again, so the folder has to turn up at the same place as
        // after the first deletion.
        redo->trigger();
        QVERIFY(!QFileInfo::exists(favorites(QStringLiteral("Old"))));
        QVERIFY(QFileInfo::exists(dir->filePath(QStringLiteral("data/Trash/files/Old/o.url"))));
        QCOMPARE(shownTitles(), (QStringList{"k", "o"}));
        // Neither undo nor redo of a folder deletion touches the entries, so the data file stays
        // unwritten to the end.
        QVERIFY(!dataFileWritten());
    }

    // Two states lead to two different warnings: first there is no Favorites folder at all, then
    // it exists but has no subfolder.
    void folderDeletionWithoutFavoritesFolder()
    {
        QVERIFY(open({makeEntry(QStringLiteral("a"), favorites(QStringLiteral("a.url")))}));
        script->expect(ScriptedPrompts::Warning, noFavoritesFolderWarning(favorites()));
        trigger("MN_FOL_DEL");
        QVERIFY(QDir().mkpath(favorites()));
        script->expect(ScriptedPrompts::Warning, QStringLiteral("削除できるフォルダがひとつもありません"));
        trigger("MN_FOL_DEL");
        // The folder dialog does not open in either case, since it would have no line to tick.
        QCOMPARE(dialogs->seen(), 0);
    }
};

QTEST_MAIN(EditCommandsTest)
#include "edit_commands_test.moc"
