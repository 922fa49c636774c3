/*
 * Runs the folder deletion dialog: openFolderDeletion turns away an empty path or a folder without
 * subfolders, then shows TF_FOL modally. The constructor builds the controls and fills the check
 * list through MakeFolList, which a change of the radio group runs again. OKBtnClick collects the
 * ticks, asks, hands them to edit::deleteTickedFolders and then rebuilds the list from disk. List
 * lines and TSM2 share one index, so both must be refilled together; the ticks rely on that to
 * find their paths.
 */
#include "edit/tf_fol.h"

#include "commands/guard.h"
#include "commands/prompts.h"
#include "widgets/dialog_parts.h"
#include "widgets/japanese_font.h"
#include "edit/edit_texts.h"
#include "edit/folder_list.h"
#include "platform/file_ops.h"
#include "widgets/radio_group.h"

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The buttons share one size, so only the position varies; the parent owns the result.
QPushButton* addButton(QWidget* parent, const char* name, const QString& text, int x, int y)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    dialogs::setCaption(button, text);
    button->setGeometry(x, y, 81, 27);
    return button;
}

}  // namespace

TF_FOL::TF_FOL(const QString& favFolPath, ChangeApplier& changes, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      FavFolPath(favFolPath),
      changes_(changes)
{
    setObjectName(QStringLiteral("F_FOL"));
    setWindowTitle(QStringLiteral("フォルダの削除"));
    setAccessibleName(windowTitle());
    setFont(japaneseFont(12));
    setFixedSize(436, 310);

    // Made in tab order.
    CancelBtn = addButton(this, "CancelBtn", QStringLiteral("キャンセル"), 268, 256);
    CancelBtn->setDefault(true);  // Enter closes, unless another button has the focus
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);  // Esc too

    RDO_FOL = new RadioGroup(QStringLiteral("フォルダの表示"),
                             {QStringLiteral("全て"), QStringLiteral("お気に入りがゼロ")}, 2, this);
    RDO_FOL->setObjectName(QStringLiteral("RDO_FOL"));
    RDO_FOL->setGeometry(9, 9, 373, 38);
    RDO_FOL->setItemIndex(0);
    // Connected after setItemIndex, so the initial choice cannot run RDO_FOLClick, and through it
    // MakeFolList, before CK_LBOX is created.
    connect(RDO_FOL, &RadioGroup::itemIndexChanged, this, [this] { guarded([this] { RDO_FOLClick(); }); });

    CK_LBOX = new QListWidget(this);
    CK_LBOX->setObjectName(QStringLiteral("CK_LBOX"));
    CK_LBOX->setGeometry(9, 78, 417, 167);
    CK_LBOX->setFont(japaneseFont(14));
    CK_LBOX->setUniformItemSizes(true);
    CK_LBOX->setSelectionMode(QAbstractItemView::SingleSelection);

    BTN_ALL_SEL = addButton(this, "BTN_ALL_SEL", QStringLiteral("全選択"), 93, 256);
    connect(BTN_ALL_SEL, &QPushButton::clicked, this, [this] { guarded([this] { BTN_ALL_SELClick(); }); });

    OKBtn = addButton(this, "OKBtn", QStringLiteral("削除"), 181, 256);
    connect(OKBtn, &QPushButton::clicked, this, [this] { guarded([this] { OKBtnClick(); }); });

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // The bar fills the bottom strip: with a height of 310 it starts at 291, below the buttons,
    // which end at 256 + 27 = 283.
    ProgressBar1->setGeometry(0, height() - 19, width(), 19);
    ProgressBar1->setRange(0, 10);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setAccessibleName(QStringLiteral("削除したフォルダの数"));

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    dialogs::setCaption(Label1, QStringLiteral("フォルダ名　フォルダ内のお気に入りの数"));
    Label1->move(26, 56);
    Label1->adjustSize();
    Label1->setBuddy(CK_LBOX);
    // The list is named by its heading.
    CK_LBOX->setAccessibleName(Label1->text());

    // The radio buttons are children of RDO_FOL, not created here, so they are looked up and
    // chained one after another between CancelBtn and the list.
    QWidget* previous = CancelBtn;
    for (QRadioButton* item : RDO_FOL->findChildren<QRadioButton*>()) {
        setTabOrder(previous, item);
        previous = item;
    }
    setTabOrder(previous, CK_LBOX);
    setTabOrder(CK_LBOX, BTN_ALL_SEL);
    setTabOrder(BTN_ALL_SEL, OKBtn);
    CancelBtn->setFocus();

    dialogs::centreOnScreen(this, owner);
    MakeFolList();
}

void TF_FOL::MakeFolList()
{
    WaitCursor cursor;
    CK_LBOX->setUpdatesEnabled(false);
    CK_LBOX->clear();
    TSM2.clear();
    // The radio index is cast straight to FolderFilter, so the captions must stay in the enum's
    // order: 0 is All, 1 is NoFavorites.
    const edit::FolderList list = edit::MakeFolList(FavFolPath, edit::FolderFilter(RDO_FOL->itemIndex()));
    for (const QString& line : list.lines) {
        auto* item = new QListWidgetItem(line, CK_LBOX);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // Empty paths are kept as placeholders; dropping one would shift each later line onto another
    // folder's path.
    TSM2 = list.paths;
    CK_LBOX->setUpdatesEnabled(true);
}

void TF_FOL::RDO_FOLClick()
{
    MakeFolList();
}

void TF_FOL::BTN_ALL_SELClick()
{
    CK_LBOX->setUpdatesEnabled(false);
    for (int line = 0; line < CK_LBOX->count(); ++line)
        CK_LBOX->item(line)->setCheckState(Qt::Checked);
    CK_LBOX->setUpdatesEnabled(true);
}

void TF_FOL::OKBtnClick()
{
    std::vector<bool> ticks(size_t(CK_LBOX->count()));
    int ticked = 0;
    for (int line = 0; line < CK_LBOX->count(); ++line) {
        ticks[size_t(line)] = isTicked(line);
        ticked += ticks[size_t(line)] ? 1 : 0;
    }
    if (ticked == 0) {
        prompts().warning(QString::fromUtf8(edit::kTickFoldersText));
        return;
    }
    // One unit per ticked line, but only folders that reach the trash advance the bar: with 5
    // ticked and 1 missing it stops at 4.
    ProgressBar1->setMaximum(ticked);
    if (!prompts().confirm(QString::fromUtf8(edit::kDeleteFoldersQuestionText), true))
        return;

    WaitCursor cursor;
    edit::FolderDeletionHooks hooks;
    hooks.missing = [](const QString& path) { prompts().warning(edit::missingFolderText(path)); };
    // The trash's refusal is the system's message here; nothing else
    // reports it.
    hooks.failed = [](const QString&, const QString& message) { prompts().error(message); };
    // The line number still fits here because the list is rebuilt only after deleteTickedFolders
    // returns.
    hooks.notUtf8 = [this](qsizetype line) { prompts().warning(edit::notUtf8FolderText(lineText(int(line)))); };
    hooks.recycled = [this] { ProgressBar1->setValue(ProgressBar1->value() + 1); };
    edit::deleteTickedFolders(changes_, TSM2, ticks, hooks);
    platform::notifyFoldersRemoved();
    // Reads the folders again, so trashed ones vanish while refused ones stay listed, now
    // unticked.
    MakeFolList();
    ProgressBar1->setValue(0);
}

int TF_FOL::lineCount() const
{
    return CK_LBOX->count();
}

// line must lie between 0 and lineCount() - 1, since QListWidget::item gives null for other
// values; the same holds for isTicked and setTicked.
QString TF_FOL::lineText(int line) const
{
    return CK_LBOX->item(line)->text();
}

bool TF_FOL::isTicked(int line) const
{
    return CK_LBOX->item(line)->checkState() == Qt::Checked;
}

void TF_FOL::setTicked(int line, bool ticked)
{
    CK_LBOX->item(line)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

namespace edit {

void openFolderDeletion(QWidget* owner, const QString& favFolPath, ChangeApplier& changes)
{
    if (favFolPath.isEmpty()) {
        prompts().warning(noFavoritesFolderText());
        return;
    }
    // Looking at the first level is enough, since a deeper folder always has a first-level one
    // above it.
    if (CountSubFolders(favFolPath) == 0) {
        prompts().warning(QString::fromUtf8(kNoFoldersText));
        return;
    }
    TF_FOL dialog(favFolPath, changes, owner);
    dialog.exec();
}

}  // namespace edit
