// The main menu, the list's pop-up menu and the Edit menu built as a copy of it.
#include "app/guard.h"
#include "app/tf_main.h"

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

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
    auto* item = new QAction(this);
    item->setObjectName(QString::fromLatin1(name));
    item->setSeparator(true);
    menu->addAction(item);
    return item;
}

QMenu* TF_MAIN::addSubMenu(QMenu* menu, QMenu*& member, const char* name, const QString& caption)
{
    member = new QMenu(caption, this);
    member->setObjectName(QString::fromLatin1(name));
    member->menuAction()->setObjectName(QString::fromLatin1(name));
    menu->addMenu(member);
    return member;
}

void TF_MAIN::bindHandler(QAction* item, Handler handler)
{
    handlers_.insert(item, handler);
    item->setEnabled(true);
    connect(item, &QAction::triggered, this, [item, handler] { guarded([&] { handler(item); }); });
}

void TF_MAIN::buildMainMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    File1 = bar->addMenu(QStringLiteral("ファイル(&F)"));
    File1->setObjectName(QStringLiteral("File1"));
    MN_HTMLO = addItem(File1, "MN_HTMLO", QStringLiteral("簡易HTML出力..."));
    MN_FOL_DEL = addItem(File1, "MN_FOL_DEL", QStringLiteral("フォルダの削除..."));
    N11 = addSeparator(File1, "N11");
    Exit1 = addItem(File1, "Exit1", QStringLiteral("終了"));
    bindHandler(Exit1, [this](QAction*) { Exit1Click(); });

    MN_EDIT = bar->addMenu(QStringLiteral("編集"));
    MN_EDIT->setObjectName(QStringLiteral("MN_EDIT"));

    Edit1 = bar->addMenu(QStringLiteral("取得"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    MN_ALL_TAIGAI = addItem(Edit1, "MN_ALL_TAIGAI", QStringLiteral("対象外をすべて対象にする"));
    N10 = addSeparator(Edit1, "N10");
    MN_ZENSYU = addItem(Edit1, "MN_ZENSYU", QStringLiteral("全取得"));

    T1 = bar->addMenu(QStringLiteral("設定"));
    T1->setObjectName(QStringLiteral("T1"));
    addSubMenu(T1, N2, "N2", QStringLiteral("文字サイズ"));
    auto* sizes = new QActionGroup(this);
    sizes->setExclusive(true);
    MN_FS14 = addItem(N2, "MN_FS14", QStringLiteral("14"));
    MN_FS12 = addItem(N2, "MN_FS12", QStringLiteral("12"));
    MN_FS11 = addItem(N2, "MN_FS11", QStringLiteral("11"));
    MN_FS10 = addItem(N2, "MN_FS10", QStringLiteral("10"));
    MN_FS9 = addItem(N2, "MN_FS9", QStringLiteral("9"));
    for (QAction* item : fontSizeItems()) {
        item->setCheckable(true);
        sizes->addAction(item);
    }
    N2->setDefaultAction(MN_FS10);
    N5 = addSeparator(T1, "N5");
    MN_IE = addItem(T1, "MN_IE", QStringLiteral("MS-Internet Explorer(TM)からの取込"));
    N1 = addSeparator(T1, "N1");
    MN_RIREKI_CL = addItem(T1, "MN_RIREKI_CL", QStringLiteral("検索履歴のクリア"));
    MN_DEF_COL = addItem(T1, "MN_DEF_COL", QStringLiteral("列幅を初期値にする"));
    MN_TAIGAI_ERR = addItem(T1, "MN_TAIGAI_ERR", QStringLiteral("全取得でエラーのサイトは対象外にする"));
    MN_TAIGAI_ERR->setCheckable(true);
    MN_OLD_IMP = addItem(T1, "MN_OLD_IMP", QStringLiteral("旧データの取込み"));
    N14 = addSeparator(T1, "N14");
    MN_KANKYO = addItem(T1, "MN_KANKYO", QStringLiteral("環境設定..."));

    Help1 = bar->addMenu(QStringLiteral("ヘルプ"));
    Help1->setObjectName(QStringLiteral("Help1"));
    MN_HELP = addItem(Help1, "MN_HELP", QStringLiteral("説明書"));
    MN_README = addItem(Help1, "MN_README", QStringLiteral("お読み下さい"));
    N6 = addSeparator(Help1, "N6");
    MN_VER = addItem(Help1, "MN_VER", QStringLiteral("バージョン情報..."));
}

void TF_MAIN::buildPopupMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QMenu* m = PopupMenu1;
    POP_LOOK = addItem(m, "POP_LOOK", QStringLiteral("見る"));
    m->setDefaultAction(POP_LOOK);
    POP_CHRO = addItem(m, "POP_CHRO", QStringLiteral("Google Chromeで見る"));
    POP_IEXP = addItem(m, "POP_IEXP", QStringLiteral("Internet Explorerで見る"));
    POP_MFOX = addItem(m, "POP_MFOX", QStringLiteral("Mozilla Firefoxで見る"));
    for (QAction* browser : {POP_CHRO, POP_IEXP, POP_MFOX})
        browser->setVisible(false);
    N15 = addSeparator(m, "N15");
    POP_TOKU = addItem(m, "POP_TOKU", QStringLiteral("特別　のオンオフ"));
    N4 = addSeparator(m, "N4");
    addSubMenu(m, POP_YOUBI, "POP_YOUBI", QStringLiteral("曜日のセット"));
    POP_SUN = addItem(POP_YOUBI, "POP_SUN", QStringLiteral("日"));
    POP_MON = addItem(POP_YOUBI, "POP_MON", QStringLiteral("月"));
    POP_TUE = addItem(POP_YOUBI, "POP_TUE", QStringLiteral("火"));
    POP_WED = addItem(POP_YOUBI, "POP_WED", QStringLiteral("水"));
    POP_THU = addItem(POP_YOUBI, "POP_THU", QStringLiteral("木"));
    POP_FRI = addItem(POP_YOUBI, "POP_FRI", QStringLiteral("金"));
    POP_SAT = addItem(POP_YOUBI, "POP_SAT", QStringLiteral("土"));
    POP_YOUBI_CL = addItem(m, "POP_YOUBI_CL", QStringLiteral("曜日の消去"));
    N7 = addSeparator(m, "N7");
    addSubMenu(m, N12, "N12", QStringLiteral("色"));
    POP_C_COPY = addItem(N12, "POP_C_COPY", QStringLiteral("色のコピー"));
    POP_C_PASTE = addItem(N12, "POP_C_PASTE", QStringLiteral("色の貼り付け"));
    N13 = addSeparator(N12, "N13");
    POP_INI_CLR = addItem(N12, "POP_INI_CLR", QStringLiteral("初期色にする"));
    N12->setDefaultAction(POP_INI_CLR);
    POP_COL_CHG = addItem(m, "POP_COL_CHG", QStringLiteral("色の変更..."));
    N9 = addSeparator(m, "N9");
    POP_TAIGAI = addItem(m, "POP_TAIGAI", QStringLiteral("対象外　のオンオフ (全取得用)"));
    N3 = addSeparator(m, "N3");
    POP_FOL_M = addItem(m, "POP_FOL_M", QStringLiteral("フォルダの変更..."));
    POP_TL_CHG = addItem(m, "POP_TL_CHG", QStringLiteral("タイトル変更..."));
    N8 = addSeparator(m, "N8");
    POP_DELETE = addItem(m, "POP_DELETE", QStringLiteral("削除..."));
}

// Each pop-up item gets a copy in the Edit menu with its caption, the name
// "neo" + its name and its click handler, and nothing else: no check mark,
// default mark, visibility or shortcut. Captions are those of this moment.
void TF_MAIN::copyPopupToEditMenu()
{
    const std::function<void(QMenu*, QMenu*)> copyItems = [&](QMenu* from, QMenu* to) {
        for (QAction* item : from->actions()) {
            const QString name = QStringLiteral("neo") + item->objectName();
            if (item->isSeparator()) {
                auto* copy = new QAction(this);
                copy->setObjectName(name);
                copy->setSeparator(true);
                to->addAction(copy);
            } else if (QMenu* sub = item->menu()) {
                auto* subCopy = new QMenu(sub->title(), this);
                subCopy->setObjectName(name);
                subCopy->menuAction()->setObjectName(name);
                copyItems(sub, subCopy);
                to->addMenu(subCopy);
            } else {
                auto* copy = new QAction(item->text(), this);
                copy->setObjectName(name);
                copy->setEnabled(false);
                if (handlers_.contains(item))
                    bindHandler(copy, handlers_.value(item));
                to->addAction(copy);
            }
        }
    };
    copyItems(PopupMenu1, MN_EDIT);

    const QList<QAction*> copies = MN_EDIT->actions();
    copies[18]->setShortcut(QKeySequence(Qt::Key_Delete));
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
    return nullptr;
}
