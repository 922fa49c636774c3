// Sorting, title search, opening sites and view options of the main window.
#include "browse/browse_commands.h"
#include "commands/command_context.h"
#include "commands/settings_file.h"
#include "commands/guard.h"
#include "commands/prompts.h"
#include "platform/app_error.h"
#include "store/ini_file.h"

#include "commands/window_settings.h"
#include "list/list_model.h"
#include "list/search.h"
#include "list/same_page.h"
#include "list/sort.h"
#include "platform/launcher.h"

#include <QAction>

#include <numeric>

// Ties menu items, found by object name, and the list's and search box's events to the handlers
// below, which all work on the window through w_. programOf is kept, not called here:
// POP_CHROClick asks it at each click which program belongs to the clicked item.
BrowseCommands::BrowseCommands(CommandContext& context, ProgramOfItem programOf, QObject* parent)
    : QObject(parent), w_(context), programOf_(std::move(programOf))
{
    const auto item = [this](const char* name) { return w_.menuItem(QString::fromLatin1(name)); };
    w_.bind(item("MN_RIREKI_CL"), [this](QAction*) { MN_RIREKI_CLClick(); });
    w_.bind(item("MN_DEF_COL"), [this](QAction*) { MN_DEF_COLClick(); });
    // One handler serves all five items, so it needs the sender to tell which was chosen.
    for (const char* name : {"MN_FS14", "MN_FS12", "MN_FS11", "MN_FS10", "MN_FS9"})
        w_.bind(item(name), [this](QAction* sender) { MN_FS10Click(sender); });
    w_.bind(item("POP_LOOK"), [this](QAction*) { ListView1DblClick(); });
    for (const char* name : {"POP_CHRO", "POP_IEXP", "POP_MFOX"})
        w_.bind(item(name), [this](QAction* sender) { POP_CHROClick(sender); });

    w_.onColumnClick([this](int column) { guarded([&] { ListView1ColumnClick(column); }); });
    // A double click anywhere in the list opens the first selected site.
    w_.onListDoubleClick([this] { guarded([this] { ListView1DblClick(); }); });
    w_.onSearch([this] { guarded([this] { BTN_KENClick(); }); });
}

// The new sort id comes from the tab's present one and the clicked column, so a click's effect
// depends on the clicks before it. Each tab keeps its own id.
void BrowseCommands::ListView1ColumnClick(int column)
{
    const int tab = w_.activeTab();
    // The tab number indexes tabSortIds() below, so one outside 0 to kTabCount - 1 ends here.
    if (tab < 0 || tab >= kTabCount)
        return;
    const int sortId = nextSortId(w_.tabSortIds()[tab], column);
    std::vector<int> order = sortedOrder(w_.rows().rows(), sortId);
    if (tab == kTabDuplicates)
        order = groupedOrder(w_.rows().rows(), order);  // the rows of one page stay together
    w_.rows().reorder(order);
    w_.tabSortIds()[tab] = sortId;
    // Asked for after the reorder: row numbers taken before it could point at other rows now.
    const std::vector<int> selected = w_.selectedRows();
    if (!selected.empty())
        w_.scrollToRow(selected.front(), CommandContext::RowPlace::Centre);
}

// Nothing is filtered out: the matches move to the top and are selected, the other rows follow.
// With matches in rows 1 and 3 of five, the order becomes 1, 3, 0, 2, 4 and rows 0 and 1 are
// selected.
void BrowseCommands::SearchTitles()
{
    const QString text = w_.searchText();
    if (text.isEmpty()) {
        prompts().warning(QStringLiteral("タイトルで検索したい言葉を入力して下さい"));
        return;
    }
    QStringList history = w_.searchHistory();
    // Kept for comparison, so that the history is set again only when this search changed it. This
    // comes before the check for an empty list, so words searched there are remembered too.
    const QStringList before = history;
    rememberSearch(history, text);
    if (history != before)
        w_.setSearchHistory(history);
    if (w_.rows().rowCount() == 0)
        return;

    WaitCursor wait;
    w_.clearSelection();
    // The settings dialog writes the options; read here, a change counts
    // from the next search on.
    const SearchOptions options = SearchOptions::load(w_.settings().read());
    const std::vector<bool> found = searchTexts_.rowsContaining(w_.store(), w_.rows().rows(), text, options);
    std::vector<int> order;
    order.reserve(found.size());
    for (size_t i = 0; i < found.size(); ++i)
        if (found[i])
            order.push_back(int(i));
    // Counted between the two passes; after the second one order holds the other rows as well.
    const int matches = int(order.size());
    // The second pass completes the order, so that it names each row once. Both passes run
    // upwards, which keeps the rows of each group in their former sequence.
    for (size_t i = 0; i < found.size(); ++i)
        if (!found[i])
            order.push_back(int(i));
    w_.rows().reorder(order);

    if (matches > 0) {
        // The matches now lead the list.
        std::vector<int> leading(static_cast<size_t>(matches));
        std::iota(leading.begin(), leading.end(), 0);
        w_.selectRows(leading);
        w_.scrollToTop();
        w_.setStatusText(QString::asprintf("%2d件見つかりました", matches));
    } else {
        w_.setStatusText(QStringLiteral("タイトルに　") + text + QStringLiteral("　が含まれる項目はありませんでした"));
    }
}

void BrowseCommands::MN_RIREKI_CLClick()
{
    w_.setSearchHistory({});
    w_.setSearchText(QString());
}

// Also serves POP_LOOK. With several rows selected only the first is opened.
void BrowseCommands::ListView1DblClick()
{
    const std::vector<int> selected = w_.selectedRows();
    if (selected.empty()) {
        prompts().warning(kSelectAnItemText);
        return;
    }
    OpenSite(w_.rows().row(selected.front()).fields[field::Url]);
}

// Both failures leave as an AppError with the address as it was given, so a caller must be ready
// for the exception.
void BrowseCommands::OpenSite(const QString& url)
{
    WaitCursor wait;
    const QUrl address = platform::siteAddress(url);
    if (address.isEmpty())
        throw AppError(QStringLiteral("アドレスではないので開けません: ") + url);
    if (!platform::launcher().openAddress(address))
        throw AppError(QStringLiteral("開くことができませんでした: ") + url);
}

void BrowseCommands::POP_CHROClick(QAction* sender)
{
    const std::vector<int> selected = w_.selectedRows();
    if (selected.empty()) {
        prompts().warning(kSelectAnItemText);
        return;
    }
    WaitCursor wait;
    const QString program = programOf_(sender);
    const QString url = w_.rows().row(selected.front()).fields[field::Url];
    // The address goes to the browser as one argument; it must be an address,
    // not something the browser could read as an option.
    const QUrl address = platform::siteAddress(url);
    if (address.isEmpty())
        throw AppError(QStringLiteral("アドレスではないので開けません: ") + url);
    // The encoded form is pure ASCII, with other characters percent-encoded, so fromUtf8 loses
    // nothing.
    if (!platform::launcher().startProgram(program, QString::fromUtf8(address.toEncoded())))
        throw AppError(QStringLiteral("起動できませんでした: ") + program);
}

void BrowseCommands::MN_FS10Click(QAction* sender)
{
    w_.applyListFont(sender);
    // What is stored is the object name of the menu item, so renaming an item changes what the
    // settings hold.
    w_.settings().write([&](IniFile& ini) { writeListFontItem(ini, sender->objectName()); });
}

void BrowseCommands::MN_DEF_COLClick()
{
    if (!prompts().confirm(QStringLiteral("リストの列幅を初期値に戻しますか？")))
        return;
    // A named object, so it lasts until the loop is done; an unnamed temporary would end before
    // the first width is set.
    const ListHold hold(w_);
    for (int c = 0; c < field::Count; ++c)
        w_.setColumnWidth(c, kInitialColumnWidths[c]);
}
