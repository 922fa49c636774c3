// Sorting, title search, opening sites and view options of the main window.
#include "app/app_error.h"
#include "app/guard.h"
#include "app/ini_file.h"
#include "app/prompts.h"
#include "app/tf_main.h"
#include "list/search.h"
#include "list/sort.h"
#include "platform/launcher.h"
#include "widgets/tab_strip.h"

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

namespace {

const QString kNoSelection = QStringLiteral("項目(Webサイト)を選択して下さい");

// Widths that "列幅を初期値にする" restores; 0 hides a column.
constexpr int kInitialColumnWidths[field::Count] = {165, 0, 153, 27, 125, 45, 92, 58, 45, 0};

}  // namespace

void TF_MAIN::bindBrowseCommands()
{
    bindHandler(MN_IE, [this](QAction*) { MN_IEClick(); });
    bindHandler(MN_RIREKI_CL, [this](QAction*) { MN_RIREKI_CLClick(); });
    bindHandler(MN_DEF_COL, [this](QAction*) { MN_DEF_COLClick(); });
    for (QAction* item : {MN_FS14, MN_FS12, MN_FS11, MN_FS10, MN_FS9})
        bindHandler(item, [this](QAction* sender) { MN_FS10Click(sender); });
    bindHandler(POP_LOOK, [this](QAction*) { ListView1DblClick(); });
    for (QAction* item : {POP_CHRO, POP_IEXP, POP_MFOX})
        bindHandler(item, [this](QAction* sender) { POP_CHROClick(sender); });

    // Without this the header does not emit sectionClicked, and sorting by column would be dead.
    ListView1->header()->setSectionsClickable(true);
    connect(ListView1->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { guarded([&] { ListView1ColumnClick(column); }); });
    BTN_KEN->setEnabled(true);
    connect(BTN_KEN, &QPushButton::clicked, this, [this] { guarded([this] { BTN_KENClick(); }); });
    // Keys reach the combo box or its edit field, depending on the platform.
    CBO_SEEK->installEventFilter(this);
    CBO_SEEK->lineEdit()->installEventFilter(this);
}

// Row numbers in ascending order. The selection model promises no order, so the sort is what lets
// callers take front() as the topmost selected row.
std::vector<int> TF_MAIN::selectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : ListView1->selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TF_MAIN::ListView1ColumnClick(int column)
{
    const int tab = PageControl1->currentIndex();
    // currentIndex is -1 when there is no tab; such an index must not reach TabSortIds.
    if (tab < 0 || tab >= kTabCount)
        return;
    // Each tab keeps its own last sort, and the next one follows from that and the clicked column.
    // It is stored only after the reorder, so a sort that throws leaves the old id in place.
    const int sortId = nextSortId(TabSortIds[tab], column);
    ListRows->reorder(sortedOrder(ListRows->rows(), sortId));
    TabSortIds[tab] = sortId;
    // Read after the reorder, because row numbers taken earlier would name the old positions.
    const std::vector<int> selected = selectedRows();
    if (!selected.empty())
        ListView1->scrollTo(ListRows->index(selected.front(), 0), QAbstractItemView::PositionAtCenter);
}

// Moves the matching rows to the top and selects them; both groups keep their relative order. With
// matches at rows 1 and 3 of four, order becomes 1, 3, 0, 2, matches is 2, and rows 0 and 1 are
// selected.
void TF_MAIN::SearchTitles()
{
    const QString text = CBO_SEEK->currentText();
    if (text.isEmpty()) {
        prompts().warning(QStringLiteral("タイトルで検索したい言葉を入力して下さい"));
        return;
    }
    QStringList history;
    for (int i = 0; i < CBO_SEEK->count(); ++i)
        history << CBO_SEEK->itemText(i);
    const QStringList before = history;
    rememberSearch(history, text);
    // Refilling the combo box overwrites its edit field, so it is done only when the history
    // changed, and the searched text is put back afterwards.
    if (history != before) {
        CBO_SEEK->clear();
        CBO_SEEK->addItems(history);
        CBO_SEEK->setEditText(text);
    }
    // The word has already been remembered; on an empty list only the search itself is skipped.
    if (ListRows->rowCount() == 0)
        return;

    WaitCursor wait;
    // The later select call adds to the selection, so earlier rows must be dropped first or they
    // would mix with the matches.
    ListView1->clearSelection();
    const std::vector<bool> found = titlesContaining(ListRows->rows(), text);
    std::vector<int> order;
    order.reserve(found.size());
    for (size_t i = 0; i < found.size(); ++i)
        if (found[i])
            order.push_back(int(i));
    const int matches = int(order.size());
    for (size_t i = 0; i < found.size(); ++i)
        if (!found[i])
            order.push_back(int(i));
    ListRows->reorder(order);

    // The matches now stand together from row 0, so one range covers them. Without a match that
    // range would end at row -1, and order has left the list as it was.
    if (matches > 0) {
        ListView1->selectionModel()->select(
            QItemSelection(ListRows->index(0, 0), ListRows->index(matches - 1, field::Count - 1)),
            QItemSelectionModel::Select);
        ListView1->scrollToTop();
        setStatusText(QString::asprintf("%2d件見つかりました", matches));
    } else {
        setStatusText(QStringLiteral("タイトルに　") + text + QStringLiteral("　が含まれる項目はありませんでした"));
    }
}

void TF_MAIN::MN_RIREKI_CLClick()
{
    CBO_SEEK->clear();
    CBO_SEEK->setEditText(QString());
}

void TF_MAIN::ListView1DblClick()
{
    // With several rows selected, only the topmost is opened.
    const std::vector<int> selected = selectedRows();
    if (selected.empty()) {
        prompts().warning(kNoSelection);
        return;
    }
    OpenSite(ListRows->row(selected.front()).fields[field::Url]);
}

void TF_MAIN::OpenSite(const QString& url)
{
    WaitCursor wait;
    // An empty result means the text is not an address; both failures leave as an AppError naming
    // the text from the row.
    const QUrl address = platform::siteAddress(url);
    if (address.isEmpty())
        throw AppError(QStringLiteral("アドレスではないので開けません: ") + url);
    if (!platform::launcher().openAddress(address))
        throw AppError(QStringLiteral("開くことができませんでした: ") + url);
}

void TF_MAIN::POP_CHROClick(QAction* sender)
{
    const std::vector<int> selected = selectedRows();
    if (selected.empty()) {
        prompts().warning(kNoSelection);
        return;
    }
    WaitCursor wait;
    // One handler serves three menu items; a sender that is neither of the first two gets MfoxDir.
    const QString program = sender == POP_CHRO ? ChroDir : sender == POP_IEXP ? IexpDir : MfoxDir;
    const QString url = ListRows->row(selected.front()).fields[field::Url];
    // The address goes to the browser as one argument; it must be an address,
    // not something the browser could read as an option.
    const QUrl address = platform::siteAddress(url);
    if (address.isEmpty())
        throw AppError(QStringLiteral("アドレスではないので開けません: ") + url);
    if (!platform::launcher().startProgram(program, url))
        throw AppError(QStringLiteral("起動できませんでした: ") + program);
}

// Shared by the five font size items. The sender's object name is the value stored under LIST_FS,
// so renaming an item changes what is written to the ini file.
void TF_MAIN::MN_FS10Click(QAction* sender)
{
    applyListFont(sender);
    IniFile ini(Ini_File);
    ini.writeString(QStringLiteral("OPT"), QStringLiteral("LIST_FS"), sender->objectName());
    ini.UpdateFile();
}

void TF_MAIN::MN_DEF_COLClick()
{
    if (!prompts().confirm(QStringLiteral("リストの列幅を初期値に戻しますか？")))
        return;
    // Painting is held back so the list is redrawn once, not after each column.
    ListView1->setUpdatesEnabled(false);
    for (int c = 0; c < field::Count; ++c)
        setColumnWidth(c, kInitialColumnWidths[c]);
    ListView1->setUpdatesEnabled(true);
}
