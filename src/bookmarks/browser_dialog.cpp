/*
 * Shows the profiles handed in as the rows of a flat table and lets the user pick one. The
 * constructor does nearly all the work: it fills the table, wires the buttons, then applies the
 * starting selection. The caller reads chosen() once the dialog is accepted. The number is an
 * index into the rows given, because the items are added in that order and sorting is not turned
 * on. The same chosen() decides whether OK can be pressed.
 */
#include "bookmarks/browser_dialog.h"

#include "widgets/dialog_parts.h"
#include "widgets/japanese_font.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

BrowserDialog::BrowserDialog(const std::vector<BrowserRow>& rows, int selected, QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("F_BROWSER"));
    setWindowTitle(QStringLiteral("ブラウザから取込"));
    setFont(japaneseFont(13));
    resize(720, 300);

    auto* label = new QLabel(QStringLiteral("取り込むプロファイル(&P):"), this);
    label->setObjectName(QStringLiteral("Label1"));
    ProfileList = new QTreeWidget(this);
    ProfileList->setObjectName(QStringLiteral("ProfileList"));
    ProfileList->setAccessibleName(QStringLiteral("取り込むプロファイル"));
    // The label's &P (Alt+P) moves the focus to the list, which has no caption of its own.
    label->setBuddy(ProfileList);
    ProfileList->setRootIsDecorated(false);
    ProfileList->setUniformRowHeights(true);
    ProfileList->setAllColumnsShowFocus(true);
    ProfileList->setSelectionMode(QAbstractItemView::SingleSelection);
    ProfileList->setHeaderLabels({QStringLiteral("ブラウザ"), QStringLiteral("プロファイル"),
                                  QStringLiteral("ブックマーク"), QStringLiteral("フォルダ")});
    for (const BrowserRow& row : rows) {
        auto* item = new QTreeWidgetItem(ProfileList, {row.browser, row.profile, row.bookmarks, row.folder});
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        // The column may cut a long path short; the tooltip shows it whole.
        item->setToolTip(3, row.folder);
    }
    // The folder column is left out: as the last one, it stretches over the width that remains.
    for (int c = 0; c < 3; ++c)
        ProfileList->resizeColumnToContents(c);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    dialogs::setCaption(OKBtn, OKBtn->text());
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("キャンセル"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    dialogs::setCaption(CancelBtn, CancelBtn->text());

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* column = new QVBoxLayout(this);
    column->addWidget(label);
    column->addWidget(ProfileList, 1);
    column->addLayout(buttons);

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ProfileList, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
    // OK only with a profile chosen, however the selection changes.
    connect(ProfileList, &QTreeWidget::itemSelectionChanged, this, [this] { OKBtn->setEnabled(chosen() >= 0); });

    // A row out of range, -1 included, leaves nothing selected.
    if (selected >= 0 && selected < ProfileList->topLevelItemCount()) {
        ProfileList->setCurrentItem(ProfileList->topLevelItem(selected));
        ProfileList->scrollToItem(ProfileList->currentItem());
    }
    // With nothing selected at the start the signal above has not fired, so the button's state is
    // set here too.
    OKBtn->setEnabled(chosen() >= 0);
    ProfileList->setFocus();
    dialogs::centreOnScreen(this, owner);
}

// Single selection leaves at most one item in the list, so the first is the answer.
int BrowserDialog::chosen() const
{
    const QList<QTreeWidgetItem*> items = ProfileList->selectedItems();
    return items.isEmpty() ? -1 : ProfileList->indexOfTopLevelItem(items.first());
}
