/*
 * Shows the dead-link rows in a tree view over a DeadLinkModel and passes the selected ones to the
 * actions its creator supplied. The dialog changes neither store nor history itself: an action
 * does, and the change comes back through the model's listener. The buttons are worked out afresh
 * from the selected rows and the busy flag whenever the selection, the model or that flag changes.
 */
#include "fetch/dead_links_dialog.h"

#include "commands/guard.h"
#include "widgets/dialog_parts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

QPushButton* addButton(QWidget* parent, QLayout* layout, const char* name, const QString& caption)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    dialogs::setCaption(button, caption);
    layout->addWidget(button);
    return button;
}

// Narrower than the list's rank for moved rows: a MovedHome row doesn't count, just as the address
// change passes over it.
bool isMoved(const DeadLinkRow& row)
{
    return row.latest.lane == Lane::Moved;
}

bool hasCopy(const DeadLinkRow& row)
{
    return row.archive && !row.archive->copy.isEmpty();
}

}  // namespace

DeadLinksDialog::DeadLinksDialog(QWidget* owner, std::vector<DeadLinkRow> rows, Actions actions)
    : QDialog(owner), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("F_LINKLIST"));
    setWindowTitle(QStringLiteral("リンク切れの一覧"));
    setAccessibleName(windowTitle());
    resize(1000, 420);

    model_ = new DeadLinkModel(this);
    model_->setRows(std::move(rows));
    view_ = new QTreeView(this);
    view_->setObjectName(QStringLiteral("LV_LINKS"));
    view_->setAccessibleName(windowTitle());
    view_->setRootIsDecorated(false);
    view_->setUniformRowHeights(true);  // 100,000 rows open at once
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setModel(model_);
    // Keeps the last column at the width set below instead of letting it fill the view.
    view_->header()->setStretchLastSection(false);
    for (const auto& [column, width] : {std::pair{DeadLinkModel::Title, 130}, std::pair{DeadLinkModel::Address, 190},
                                        std::pair{DeadLinkModel::VerdictColumn, 120},
                                        std::pair{DeadLinkModel::Evidence, 230}, std::pair{DeadLinkModel::Since, 120},
                                        std::pair{DeadLinkModel::Checks, 50}, std::pair{DeadLinkModel::Archive, 90}})
        view_->setColumnWidth(column, width);

    auto* buttons = new QHBoxLayout;
    open_ = addButton(this, buttons, "BTN_MIRU", QStringLiteral("見る"));
    select_ = addButton(this, buttons, "BTN_SENTAKU", QStringLiteral("一覧で選択"));
    change_ = addButton(this, buttons, "BTN_ADDRESS", QStringLiteral("アドレスの変更..."));
    findArchives_ = addButton(this, buttons, "BTN_ARCHIVE_FIND", QStringLiteral("アーカイブを探す"));
    openArchives_ = addButton(this, buttons, "BTN_ARCHIVE_VIEW", QStringLiteral("アーカイブを見る"));
    useArchives_ = addButton(this, buttons, "BTN_ARCHIVE_USE", QStringLiteral("アーカイブに変更..."));
    buttons->addStretch();
    close_ = addButton(this, buttons, "BTN_CLOSE", QStringLiteral("閉じる"));
    close_->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_);
    layout->addLayout(buttons);

    // The rows are read at the click, not when the button is connected, so an action gets them as
    // they are at that moment.
    connect(open_, &QPushButton::clicked, this, [this] { guarded([this] { actions_.open(selectedRows()); }); });
    connect(select_, &QPushButton::clicked, this, [this] {
        guarded([this] { actions_.select(selectedRows()); });
        accept();
    });
    connect(change_, &QPushButton::clicked, this, [this] { changeSelected(actions_.changeAddresses); });
    connect(findArchives_, &QPushButton::clicked, this,
            [this] { guarded([this] { actions_.findArchives(selectedRows()); }); });
    connect(openArchives_, &QPushButton::clicked, this,
            [this] { guarded([this] { actions_.openArchives(selectedRows()); }); });
    connect(useArchives_, &QPushButton::clicked, this, [this] { changeSelected(actions_.useArchives); });
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    // However the selection changes (mouse, keys, a screen reader), the
    // buttons follow it.
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateButtons(); });
    // The selection model connected above exists only once the view has its model, so these
    // connections have to come after setModel.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { updateButtons(); });
    connect(model_, &QAbstractItemModel::layoutChanged, this, [this] { updateButtons(); });
    // A remade row can become moved, or stop being so, while the selection stays the same; without
    // this the address button would keep its old state.
    connect(model_, &QAbstractItemModel::dataChanged, this, [this] { updateButtons(); });
    // The rows follow the store while the dialog is open.
    connect(this, &QDialog::finished, this, [this] { model_->follow(nullptr, nullptr); });
    // Sets the buttons for an empty list too, where no row is selected below and no selection
    // signal would come.
    updateButtons();
    if (model_->rowCount() > 0)
        view_->setCurrentIndex(model_->index(0, 0));
    view_->setFocus();
    dialogs::centreOnScreen(this, owner);
}

// Both are kept as pointers, so the store and the history must live until the dialog has finished.
void DeadLinksDialog::follow(TSM& store, const LinkHistory& history)
{
    model_->follow(&store, &history);
}

// If the change fails with an exception, clearing is skipped and the rows stay selected for
// another try. The buttons are refreshed in either case.
void DeadLinksDialog::changeSelected(const Actions::Change& change)
{
    guarded([&] {
        // The action works on copies, which matters because the store's notices can rewrite or
        // drop the model's rows while it runs.
        change(selectedRows());
        // The rows acted on are done with: the user chooses again.
        view_->selectionModel()->clear();
    });
    updateButtons();
}

// Returns copies in the order shown. The selection model lists rows in no promised order, so they
// are sorted by row: picking row 7 and then row 2 gives 2, 7.
std::vector<DeadLinkRow> DeadLinksDialog::selectedRows() const
{
    std::vector<DeadLinkRow> rows;
    QModelIndexList selected = view_->selectionModel()->selectedRows();
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& index : selected)
        rows.push_back(model_->row(index.row()));
    return rows;
}

// One fitting row is enough for the buttons that need a moved address or a copy; the actions
// receive the whole selection, including the rows that don't fit.
void DeadLinksDialog::updateButtons()
{
    const std::vector<DeadLinkRow> rows = selectedRows();
    open_->setEnabled(!rows.empty());
    select_->setEnabled(!rows.empty());
    change_->setEnabled(std::any_of(rows.begin(), rows.end(), isMoved));
    findArchives_->setEnabled(!rows.empty() && !archiveBusy_);
    openArchives_->setEnabled(std::any_of(rows.begin(), rows.end(), hasCopy));
    // Changing to a copy is off while a look-up runs, whereas opening a copy already found stays
    // possible.
    useArchives_->setEnabled(!archiveBusy_ && std::any_of(rows.begin(), rows.end(), hasCopy));
}

void DeadLinksDialog::updateArchives(const LinkHistory& history)
{
    model_->updateArchives(history);
    // A selected row may have gained or lost its copy, which decides two of the buttons.
    updateButtons();
}

void DeadLinksDialog::setArchiveBusy(bool busy)
{
    // Kept in a member because later selection changes work the buttons out again and must still
    // find the look-up running.
    archiveBusy_ = busy;
    updateButtons();
}
