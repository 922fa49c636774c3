// The main menu, the list's pop-up menu and the Edit menu built as a copy of it.
#include "app/tf_main.h"
#include "commands/guard.h"

#include <QActionGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTreeView>

namespace {

// The name of a pop-up item's copy in the Edit menu.
QString editCopyName(const QString& popupName)
{
    // The pop-up item and its copy live under the same window, where lookups go by object name, so
    // the prefix keeps the two apart: "POP_LOOK" becomes "neoPOP_LOOK". Copying and looking up
    // both build the name here and so stay in step.
    return QStringLiteral("neo") + popupName;
}

}  // namespace

// The object name is the key by which menuItem later finds the item, so it must be unique in the
// window; a second item of the same name could not be told from the first. The window owns the
// item, not the menu it is shown in.
QAction* TF_MAIN::addItem(QMenu* menu, const char* name, const QString& caption)
{
    auto* item = new QAction(caption, this);
    item->setObjectName(QString::fromLatin1(name));
    item->setEnabled(false);  // until a handler is bound
    menu->addAction(item);
    return item;
}

QAction* TF_MAIN::addSeparator(QMenu* menu, const char* name)
{
    // Separators are named as well because copyPopupToEditMenu derives the name of a copy from the
    // original's.
    auto* item = new QAction(this);
    item->setObjectName(QString::fromLatin1(name));
    item->setSeparator(true);
    menu->addAction(item);
    return item;
}

QMenu* TF_MAIN::addSubMenu(QMenu* menu, const char* name, const QString& caption)
{
    auto* member = new QMenu(caption, this);
    member->setObjectName(QString::fromLatin1(name));
    // The menu and its action are separate objects. menu() finds the first; menuItem() and the
    // copying, which walks a menu's actions, need the name on the second.
    member->menuAction()->setObjectName(QString::fromLatin1(name));
    menu->addMenu(member);
    return member;
}

void TF_MAIN::bind(QAction* item, Handler handler)
{
    // Kept besides the connection so that copyPopupToEditMenu can give the same handler to the
    // copy. Bind an item once: a second call replaces the entry here but adds another connection,
    // and both handlers would then run.
    handlers_.insert(item, handler);
    item->setEnabled(true);
    connect(item, &QAction::triggered, this, [this, item, handler] {
        // The handler receives the item that was clicked, so one shared by a pop-up item and its
        // copy may get either of them.
        guarded([&] { handler(item); });
        // Must follow the handler, whose changes to the store can mark the duplicates tab stale;
        // run earlier, it would test the flag too soon.
        guarded([&] { refreshDuplicatesAfterCommand(); });
    });
}

void TF_MAIN::buildMainMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    QMenu* File1 = bar->addMenu(QStringLiteral("ファイル(&F)"));
    File1->setObjectName(QStringLiteral("File1"));
    addItem(File1, "MN_HTMLO", QStringLiteral("簡易HTML出力..."));
    addItem(File1, "MN_FOL_DEL", QStringLiteral("フォルダの削除..."));
    addItem(File1, "MN_BACKUP", QStringLiteral("バックアップから戻す..."));
    addSeparator(File1, "N11");
    QAction* Exit1 = addItem(File1, "Exit1", QStringLiteral("終了"));
    Exit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    bind(Exit1, [this](QAction*) { Exit1Click(); });

    MN_EDIT = bar->addMenu(QStringLiteral("編集"));
    MN_EDIT->setObjectName(QStringLiteral("MN_EDIT"));
    // Undo and redo go in now, while the menu is still empty; copyPopupToEditMenu appends its
    // copies later and so leaves them on top.
    buildUndoItems();

    QMenu* Edit1 = bar->addMenu(QStringLiteral("取得"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    addItem(Edit1, "MN_ALL_TAIGAI", QStringLiteral("対象外をすべて対象にする"));
    addSeparator(Edit1, "N10");
    addItem(Edit1, "MN_ZENSYU", QStringLiteral("全取得"));
    addItem(Edit1, "MN_LINKLIST", QStringLiteral("リンク切れの一覧..."));

    QMenu* T1 = bar->addMenu(QStringLiteral("設定"));
    T1->setObjectName(QStringLiteral("T1"));
    QMenu* N2 = addSubMenu(T1, "N2", QStringLiteral("文字サイズ"));
    auto* sizes = new QActionGroup(this);
    // Checking one size unchecks the previous one, which is why checkedFontSizeItem can stop at
    // the first checked item it meets.
    sizes->setExclusive(true);
    MN_FS14 = addItem(N2, "MN_FS14", QStringLiteral("14"));
    MN_FS12 = addItem(N2, "MN_FS12", QStringLiteral("12"));
    MN_FS11 = addItem(N2, "MN_FS11", QStringLiteral("11"));
    MN_FS10 = addItem(N2, "MN_FS10", QStringLiteral("10"));
    MN_FS9 = addItem(N2, "MN_FS9", QStringLiteral("9"));
    // fontSizeItems reads the five members, so they have to be assigned before this loop.
    for (QAction* item : fontSizeItems()) {
        item->setCheckable(true);
        sizes->addAction(item);
    }
    // The default item is merely drawn with emphasis; this does not check size 10.
    N2->setDefaultAction(MN_FS10);
    addSeparator(T1, "N5");
    addItem(T1, "MN_IE", QStringLiteral("MS-Internet Explorer(TM)からの取込"));
    addItem(T1, "MN_BM_IMPORT", QStringLiteral("ブックマークファイルからの取込..."));
    addItem(T1, "MN_BROWSER_IMPORT", QStringLiteral("ブラウザから取込..."));
    addItem(T1, "MN_BM_EXPORT", QStringLiteral("ブックマークファイルへの書出..."));
    addSeparator(T1, "N1");
    addItem(T1, "MN_RIREKI_CL", QStringLiteral("検索履歴のクリア"));
    addItem(T1, "MN_DEF_COL", QStringLiteral("列幅を初期値にする"));
    MN_TAIGAI_ERR = addItem(T1, "MN_TAIGAI_ERR", QStringLiteral("全取得でエラーのサイトは対象外にする"));
    // Qt flips the check mark before it emits triggered, so a handler bound to this item sees the
    // new state.
    MN_TAIGAI_ERR->setCheckable(true);
    addItem(T1, "MN_OLD_IMP", QStringLiteral("旧データの取込み"));
    addSeparator(T1, "N14");
    addItem(T1, "MN_KANKYO", QStringLiteral("環境設定..."));

    QMenu* Help1 = bar->addMenu(QStringLiteral("ヘルプ"));
    Help1->setObjectName(QStringLiteral("Help1"));
    addItem(Help1, "MN_HELP", QStringLiteral("説明書"));
    addItem(Help1, "MN_README", QStringLiteral("お読み下さい"));
    addSeparator(Help1, "N6");
    addItem(Help1, "MN_VER", QStringLiteral("バージョン情報..."));
}

void TF_MAIN::buildPopupMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QMenu* m = PopupMenu1;
    QAction* POP_LOOK = addItem(m, "POP_LOOK", QStringLiteral("見る"));
    m->setDefaultAction(POP_LOOK);
    POP_CHRO = addItem(m, "POP_CHRO", QStringLiteral("Google Chromeで見る"));
    POP_IEXP = addItem(m, "POP_IEXP", QStringLiteral("Internet Explorerで見る"));
    POP_MFOX = addItem(m, "POP_MFOX", QStringLiteral("Mozilla Firefoxで見る"));
    // Hidden items stay in the menu's list of actions, so they keep their place, can be found by
    // name and are copied to the Edit menu too.
    for (QAction* browser : {POP_CHRO, POP_IEXP, POP_MFOX})
        browser->setVisible(false);
    addSeparator(m, "N15");
    addItem(m, "POP_TOKU", QStringLiteral("特別　のオンオフ"));
    addSeparator(m, "N4");
    QMenu* POP_YOUBI = addSubMenu(m, "POP_YOUBI", QStringLiteral("曜日のセット"));
    const char* const weekdayItems[] = {"POP_SUN", "POP_MON", "POP_TUE", "POP_WED", "POP_THU", "POP_FRI", "POP_SAT"};
    // The names pair with kWeekdays by index, "POP_SUN" with kWeekdays[0] and "POP_SAT" with
    // kWeekdays[6]. The check covers the count alone, so a change of order in either list must be
    // made in both.
    static_assert(std::size(weekdayItems) == std::size(kWeekdays));
    for (size_t d = 0; d < std::size(kWeekdays); ++d)
        addItem(POP_YOUBI, weekdayItems[d], QString::fromUtf8(kWeekdays[d]));
    addItem(m, "POP_YOUBI_CL", QStringLiteral("曜日の消去"));
    addSeparator(m, "N7");
    QMenu* N12 = addSubMenu(m, "N12", QStringLiteral("色"));
    addItem(N12, "POP_C_COPY", QStringLiteral("色のコピー"));
    addItem(N12, "POP_C_PASTE", QStringLiteral("色の貼り付け"));
    addSeparator(N12, "N13");
    QAction* POP_INI_CLR = addItem(N12, "POP_INI_CLR", QStringLiteral("初期色にする"));
    N12->setDefaultAction(POP_INI_CLR);
    addItem(m, "POP_COL_CHG", QStringLiteral("色の変更..."));
    addSeparator(m, "N9");
    addItem(m, "POP_TAIGAI", QStringLiteral("対象外　のオンオフ (全取得用)"));
    addSeparator(m, "N3");
    addItem(m, "POP_FOL_M", QStringLiteral("フォルダの変更..."));
    addItem(m, "POP_TL_CHG", QStringLiteral("タイトル変更..."));
    addSeparator(m, "N8");
    addItem(m, "POP_DELETE", QStringLiteral("削除..."));
}

// Each pop-up item gets a copy in the Edit menu with its caption, the name
// "neo" + its name and its click handler, and nothing else: no check mark,
// default mark, visibility or shortcut. Captions are those of this moment.
void TF_MAIN::copyPopupToEditMenu()
{
    // A std::function rather than a plain lambda, because the body calls itself by name for
    // sub-menus.
    const std::function<void(QMenu*, QMenu*)> copyItems = [&](QMenu* from, QMenu* to) {
        for (QAction* item : from->actions()) {
            const QString name = editCopyName(item->objectName());
            if (item->isSeparator()) {
                auto* copy = new QAction(this);
                copy->setObjectName(name);
                copy->setSeparator(true);
                to->addAction(copy);
            } else if (QMenu* sub = item->menu()) {
                auto* subCopy = new QMenu(sub->title(), this);
                subCopy->setObjectName(name);
                subCopy->menuAction()->setObjectName(name);
                // One level down the same rules apply: "POP_YOUBI" yields "neoPOP_YOUBI", filled
                // with "neoPOP_SUN" to "neoPOP_SAT".
                copyItems(sub, subCopy);
                to->addMenu(subCopy);
            } else {
                auto* copy = new QAction(item->text(), this);
                copy->setObjectName(name);
                copy->setEnabled(false);
                // Only handlers bound so far are carried over, so the commands must bind their
                // pop-up items before this runs; the copy of an item bound later stays disabled.
                if (handlers_.contains(item))
                    bind(copy, handlers_.value(item));
                to->addAction(copy);
            }
        }
    };
    copyItems(PopupMenu1, MN_EDIT);

    // editMenuCopy finds these items only once the copies exist, and its result is used unchecked,
    // so the shortcuts come after the copying.
    editMenuCopy(QStringLiteral("POP_DELETE"))->setShortcut(QKeySequence(Qt::Key_Delete));
    // The keys a desktop user tries first, shown beside their items.
    editMenuCopy(QStringLiteral("POP_TL_CHG"))->setShortcut(QKeySequence(Qt::Key_F2));
    // Enter is shown beside "見る" but taken by the list itself (eventFilter),
    // so that it keeps its meaning everywhere else: the search box searches,
    // a dialog presses its button. An open menu takes Enter before any
    // shortcut, so this one never fires.
    QAction* look = editMenuCopy(QStringLiteral("POP_LOOK"));
    // Both keys are listed since Qt tells the keypad's Enter from the main Return key. The menu
    // shows the first of the list.
    look->setShortcuts({QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Return)});
    look->setShortcutContext(Qt::WidgetShortcut);
}

// Ctrl+F has no menu item: it brings the search box forward, its text
// selected so that typing replaces it.
void TF_MAIN::addSearchKey()
{
    auto* find = new QAction(this);
    find->setObjectName(QStringLiteral("SEEK_FOCUS"));
    find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(find, &QAction::triggered, this, [this] {
        CBO_SEEK->setFocus(Qt::ShortcutFocusReason);
        // lineEdit() is null for a combo box that is not editable, so the search box has to be
        // editable.
        CBO_SEEK->lineEdit()->selectAll();
    });
    // A shortcut works only while its action belongs to some widget; with no menu to hold this
    // one, the window itself takes it.
    addAction(find);
    CBO_SEEK->setToolTip(QStringLiteral("タイトル検索 (Ctrl+F)"));
}

QAction* TF_MAIN::editMenuCopy(const QString& popupName) const
{
    // Null until copyPopupToEditMenu has run, and for a name the pop-up menu does not have.
    return menuItem(editCopyName(popupName));
}

QList<QAction*> TF_MAIN::fontSizeItems() const
{
    return {MN_FS14, MN_FS12, MN_FS11, MN_FS10, MN_FS9};
}

QAction* TF_MAIN::checkedFontSizeItem() const
{
    for (QAction* item : fontSizeItems())
        if (item->isChecked())
            return item;
    // Reached while no size has been checked yet, so callers must expect null.
    return nullptr;
}

QAction* TF_MAIN::menuItem(const QString& name) const
{
    // Searches the window's whole tree of children, nested sub-menus included, and gives null for
    // an unknown name. For a sub-menu made by addSubMenu it returns the action that opens it.
    return findChild<QAction*>(name);
}

QMenu* TF_MAIN::menu(const QString& name) const
{
    return findChild<QMenu*>(name);
}
