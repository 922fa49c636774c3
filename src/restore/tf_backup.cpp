/*
 * Shows the kept versions as rows and lets the user accept one that is not damaged. setBackups
 * fills the list, and row order ties each row to its entry in backups_. A change of selection runs
 * selectionChanged, which asks chosen for the version and sets the button from it. The caller
 * reads chosen after the dialog is accepted.
 */
#include "restore/tf_backup.h"

#include "widgets/dialog_parts.h"
#include "widgets/japanese_font.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TF_BACKUP::TF_BACKUP(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("F_BACKUP"));
    setWindowTitle(QStringLiteral("バックアップから戻す"));
    QFont font = japaneseFont();
    font.setPixelSize(12);
    setFont(font);
    resize(460, 300);

    auto* column = new QVBoxLayout(this);
    LBL_FOLDER = new QLabel(this);
    LBL_FOLDER->setObjectName(QStringLiteral("LBL_FOLDER"));
    LBL_FOLDER->setWordWrap(true);
    column->addWidget(LBL_FOLDER);

    LST_BACKUP = new QTreeWidget(this);
    LST_BACKUP->setObjectName(QStringLiteral("LST_BACKUP"));
    LST_BACKUP->setAccessibleName(QStringLiteral("バックアップの一覧"));
    LST_BACKUP->setHeaderLabels({QStringLiteral("番号"), QStringLiteral("日時"), QStringLiteral("件数")});
    LST_BACKUP->setRootIsDecorated(false);
    LST_BACKUP->setSelectionMode(QAbstractItemView::SingleSelection);
    LST_BACKUP->header()->setStretchLastSection(true);
    column->addWidget(LST_BACKUP);
    // The label has no input of its own; as its buddy, the list takes the focus for the label's
    // shortcut, if the caption has one.
    LBL_FOLDER->setBuddy(LST_BACKUP);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BTN_RESTORE = new QPushButton(this);
    BTN_RESTORE->setObjectName(QStringLiteral("BTN_RESTORE"));
    dialogs::setCaption(BTN_RESTORE, QStringLiteral("戻す(&R)"));
    connect(BTN_RESTORE, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(BTN_RESTORE);
    CancelBtn = new QPushButton(this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    dialogs::setCaption(CancelBtn, QStringLiteral("キャンセル"));
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);  // Esc too
    buttons->addWidget(CancelBtn);
    column->addLayout(buttons);

    // However the selection moves (keys, mouse, a screen reader), the
    // button follows it.
    connect(LST_BACKUP, &QTreeWidget::itemSelectionChanged, this, &TF_BACKUP::selectionChanged);
    // Activating a row (a double click or Enter, depending on the platform) bypasses the button,
    // so its state is checked here too; otherwise a damaged version could be accepted.
    connect(LST_BACKUP, &QTreeWidget::itemActivated, this, [this] {
        if (BTN_RESTORE->isEnabled())
            accept();
    });
    setAccessibleName(windowTitle());
    dialogs::centreOnScreen(this, owner);
}

void TF_BACKUP::setBackups(std::vector<Backup> backups, const QString& folder)
{
    // Replaced before the rows are rebuilt, because row i stands for backups_[i].
    backups_ = std::move(backups);
    dialogs::setCaption(LBL_FOLDER, backups_.empty()
                                        ? QStringLiteral("バックアップはありません (%1)").arg(folder)
                                        : QStringLiteral("戻す版を選んで下さい (%1)").arg(folder));
    LST_BACKUP->clear();
    QTreeWidgetItem* first = nullptr;
    for (size_t i = 0; i < backups_.size(); ++i) {
        const Backup& backup = backups_[i];
        const QString count = backup.damage.isEmpty() ? QStringLiteral("%1 件").arg(backup.favorites)
                                                      : QStringLiteral("壊れています: %1").arg(backup.damage);
        auto* item = new QTreeWidgetItem(
            LST_BACKUP, {QString::number(i + 1), backup.replacedAt.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")), count});
        // Only the third column, which holds the reason, is greyed; the row can still be selected,
        // and the button is then disabled.
        if (!backup.damage.isEmpty())
            item->setForeground(2, palette().color(QPalette::Disabled, QPalette::Text));
        // With a damaged version in row 1 and sound ones in rows 2 and 3, this keeps row 2.
        if (!first && backup.damage.isEmpty())
            first = item;
    }
    LST_BACKUP->resizeColumnToContents(0);
    LST_BACKUP->resizeColumnToContents(1);
    if (first)
        LST_BACKUP->setCurrentItem(first);
    // If no row was selected, no selection signal need arrive, and a new button starts out
    // enabled; the direct call disables it for an empty or wholly damaged list.
    selectionChanged();
    LST_BACKUP->setFocus();
}

// The pointer leads into backups_, so it holds only until the next setBackups or the end of the
// dialog. A damaged version is returned as well; callers that need a sound one must look at
// damage.
const Backup* TF_BACKUP::chosen() const
{
    const QList<QTreeWidgetItem*> selected = LST_BACKUP->selectedItems();
    if (selected.isEmpty())
        return nullptr;
    // indexOfTopLevelItem gives -1 for an item it does not find, hence the check before the cast
    // to size_t.
    const int index = LST_BACKUP->indexOfTopLevelItem(selected.first());
    return index >= 0 && size_t(index) < backups_.size() ? &backups_[size_t(index)] : nullptr;
}

void TF_BACKUP::selectionChanged()
{
    const Backup* backup = chosen();
    BTN_RESTORE->setEnabled(backup && backup->damage.isEmpty());
    // The default role follows the enabled state, so a disabled button is not left as the dialog's
    // default.
    BTN_RESTORE->setDefault(BTN_RESTORE->isEnabled());
}
