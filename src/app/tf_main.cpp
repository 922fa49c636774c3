#include "app/tf_main.h"

#include "app/outer_bounds.h"
#include "bookmarks/bookmark_commands.h"
#include "browse/browse_commands.h"
#include "browse/view_options.h"
#include "colors/row_colors.h"
#include "colors/shared_color_dialog.h"
#include "commands/change_applier.h"
#include "commands/journal_keeper.h"
#include "commands/guard.h"
#include "commands/prompts.h"
#include "commands/window_settings.h"
#include "edit/edit_commands.h"
#include "export/export_command.h"
#include "fetch/fetch_commands.h"
#include "import/import_command.h"
#include "list/same_page.h"
#include "list/sort.h"
#include "marks/marks_commands.h"
#include "migrate/migrate_commands.h"
#include "platform/app_error.h"
#include "platform/desktop.h"
#include "platform/platform.h"
#include "settings/browser_entries.h"
#include "restore/restore_commands.h"
#include "settings/settings_commands.h"
#include "store/ini_file.h"
#include "store/data_file.h"
#include "store/program_lock.h"
#include "widgets/dialog_parts.h"
#include "widgets/japanese_font.h"
#include "widgets/radio_group.h"
#include "widgets/tab_strip.h"

#include <QBrush>
#include <QCloseEvent>
#include <algorithm>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QProgressBar>
#include <QScopeGuard>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Pixels per column, used twice: for the freshly built list and as the fallback handed to
// WindowSettings::load.
constexpr int kDefaultColumnWidth = 50;
// Outer bounds when the settings file holds none.
const QRect kFirstBounds(24, 24, 750, 474);

}  // namespace

TF_MAIN::TF_MAIN(const QString& folder, QWidget* parent) : TF_MAIN(platform::ProgramFiles::portable(folder), parent) {}

TF_MAIN::TF_MAIN(const platform::ProgramFiles& files, QWidget* parent)
    : QMainWindow(parent),
      Files(files),
      settingsFile_(files.settingsFile()),
      sortedEntries_(std::make_unique<SortedEntries>()),
      samePages_(std::make_unique<SamePages>())
{
    setObjectName(QStringLiteral("F_MAIN"));
    colorDialog_ = std::make_unique<SharedColorDialog>(Files.colorFile());
    dataFile_ = std::make_unique<DataFile>(Files.dataFile());
    // Another program's version of a file kept beside it, or no backup
    // possible: the user hears of it.
    const auto inform = [](const QString& text) { prompts().information(text); };
    colorDialog_->file().setNotice(inform);
    dataFile_->setNotice(inform);
    // A save merged with another hand's version: the store becomes the
    // merge, listed again, before the user is told.
    dataFile_->setOnMerged([this](const OutsideMerge& merge) {
        adoptMerge(*TSM, merge);
        rebuildList();
    });

    outerBounds_ = new OuterBounds(*this);
    buildControls();
    buildMainMenu();
    buildPopupMenu();
    createCommands();
    copyPopupToEditMenu();
    addSearchKey();
}

// Each subsystem binds its own menu items; the Edit menu copies the bound
// pop-up items afterwards.
void TF_MAIN::createCommands()
{
    browse_ = std::make_unique<BrowseCommands>(*this,
                                               [this](const QAction* item) { return settings_->browserProgram(item); });
    import_ = std::make_unique<ImportCommand>(*this);
    bookmarks_ = std::make_unique<BookmarkCommands>(
        *this, FavoritesImport{[this] { return import_->confirmImport(); },
                               [this](const QString& root) { return import_->importFrom(root); }});
    fetch_ = std::make_unique<FetchCommands>(*this);
    marks_ = std::make_unique<MarksCommands>(*this);
    export_ = std::make_unique<ExportCommand>(*this);
    edit_ = std::make_unique<EditCommands>(*this);
    migrate_ = std::make_unique<MigrateCommands>(*this);
    settings_ = std::make_unique<SettingsCommands>(*this);
    restore_ = std::make_unique<RestoreCommands>(*this);
}

TF_MAIN::~TF_MAIN()
{
    // The list goes with the window's widgets, after the store.
    ListRows->follow(nullptr);
}

// Creates the child widgets from top to bottom and connects them last. The builders store the
// widgets in members, which the connections below use.
void TF_MAIN::buildControls()
{
    QFont windowFont = japaneseFont();
    windowFont.setPixelSize(12);
    setFont(windowFont);

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* band = new QWidget(central);
    auto* bandLayout = new QVBoxLayout(band);
    bandLayout->setContentsMargins(16, 4, 16, 4);
    bandLayout->setSpacing(4);
    bandLayout->addWidget(buildSearchBar(band));
    buildTabs(band);
    bandLayout->addWidget(PageControl1);
    column->addWidget(band);

    column->addWidget(buildEmptyHint(central));
    buildList(central);
    column->addWidget(ListView1, 1);
    setCentralWidget(central);
    buildStatusBar();

    // Connected only after the builders have chosen tab 0 and weekday 0, so those first choices
    // trigger no rebuild.
    connect(PageControl1, &TabStrip::currentChanged, this, [this] { guarded([this] { PageControl1Change(); }); });
    connect(RDO_YOUBI, &RadioGroup::itemIndexChanged, this, [this] { guarded([this] { PageControl1Change(); }); });
    // PopupMenu1 is still null here, as buildPopupMenu runs later; the handler reads the member
    // when the menu is asked for. The position comes in viewport coordinates, so the viewport does
    // the mapping.
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(ListView1->viewport()->mapToGlobal(pos)); });
    // Qt delivers key events to the view itself and mouse events to its viewport, so eventFilter
    // has to watch both.
    ListView1->installEventFilter(this);
    ListView1->viewport()->installEventFilter(this);
    // Every change of the rows may follow a change of the entries, however made.
    const auto hint = [this] { updateEmptyHint(); };
    connect(ListRows, &QAbstractItemModel::modelReset, this, hint);
    connect(ListRows, &QAbstractItemModel::layoutChanged, this, hint);
    connect(ListRows, &QAbstractItemModel::rowsInserted, this, hint);
    connect(ListRows, &QAbstractItemModel::rowsRemoved, this, hint);
}

// A new user's empty list says where favorites come from.
QLabel* TF_MAIN::buildEmptyHint(QWidget* parent)
{
    EmptyHint = new QLabel(
        QStringLiteral(
            "まだ項目がありません。設定メニューの「ブラウザから取込...」「ブックマークファイルからの取込...」"
            "「MS-Internet Explorer(TM)からの取込」(お気に入りフォルダ) で取り込めます。"),
        parent);
    EmptyHint->setObjectName(QStringLiteral("EmptyHint"));
    EmptyHint->setWordWrap(true);  // one line in a wide window, never a wider window
    EmptyHint->setAccessibleName(EmptyHint->text());
    EmptyHint->setMargin(6);
    EmptyHint->hide();
    return EmptyHint;
}

// The weekday choice, the search box and its button in one row.
QWidget* TF_MAIN::buildSearchBar(QWidget* parent)
{
    // The search row may be clipped rather than keep the window wide.
    auto* searchBar = new QWidget(parent);
    searchBar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* searchRow = new QHBoxLayout(searchBar);
    searchRow->setContentsMargins(0, 0, 0, 0);
    QStringList weekdays = {QStringLiteral("全て")};
    for (const char* weekday : kWeekdays)
        weekdays << QString::fromUtf8(weekday);
    RDO_YOUBI = new RadioGroup(QStringLiteral("曜日"), weekdays, 8, searchBar);
    RDO_YOUBI->setObjectName(QStringLiteral("RDO_YOUBI"));
    RDO_YOUBI->setItemIndex(0);
    searchRow->addWidget(RDO_YOUBI);
    searchRow->addSpacing(24);
    CBO_SEEK = new QComboBox(searchBar);
    CBO_SEEK->setObjectName(QStringLiteral("CBO_SEEK"));
    CBO_SEEK->setAccessibleName(QStringLiteral("タイトル検索"));
    CBO_SEEK->setEditable(true);
    CBO_SEEK->setInsertPolicy(QComboBox::NoInsert);
    CBO_SEEK->setCompleter(nullptr);
    CBO_SEEK->setMaxVisibleItems(20);
    CBO_SEEK->setFixedWidth(145);
    searchRow->addWidget(CBO_SEEK, 0, Qt::AlignVCenter);
    BTN_KEN = new QPushButton(QStringLiteral("検索"), searchBar);
    BTN_KEN->setObjectName(QStringLiteral("BTN_KEN"));
    BTN_KEN->setFixedSize(41, 25);
    BTN_KEN->setEnabled(false);  // until the search command binds it
    searchRow->addWidget(BTN_KEN, 0, Qt::AlignVCenter);
    searchRow->addStretch(1);
    return searchBar;
}

void TF_MAIN::buildTabs(QWidget* parent)
{
    QStringList captions;
    for (const char* caption : kTabCaptions)
        captions << QString::fromUtf8(caption);
    PageControl1 = new TabStrip(captions, parent);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setAccessibleName(QStringLiteral("タブ"));
    PageControl1->setCurrentIndex(0);
}

void TF_MAIN::buildList(QWidget* parent)
{
    ListRows = new ListModel(this);
    ListView1 = new QTreeView(parent);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setAccessibleName(QStringLiteral("お気に入り"));
    ListView1->setModel(ListRows);
    ListView1->setRootIsDecorated(false);
    ListView1->setItemsExpandable(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    ListView1->header()->setStretchLastSection(false);
    ListView1->header()->setSectionsMovable(false);
    ListView1->header()->setMinimumSectionSize(8);
    ListView1->header()->setSortIndicatorShown(true);
    ListView1->setFont(japaneseFont());
    QPalette palette = ListView1->palette();  // the selection stays visible without the focus
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    ListView1->setPalette(palette);
    for (int c = 0; c < field::Count; ++c)
        ::setColumnWidth(*ListView1, c, kDefaultColumnWidth);

    // Rows are drawn on their colour in the list's palette of the moment;
    // the selection is drawn over it by the style.
    ListRows->setBackground([list = QPointer<QTreeView>(ListView1)](TColor value) -> QVariant {
        if (!list)
            return {};
        const std::optional<QColor> shown = screenColor(value, list->palette());
        return shown ? QVariant(QBrush(*shown)) : QVariant();
    });
}

// The status text, and the progress bar shown while a long command runs.
void TF_MAIN::buildStatusBar()
{
    StatusBar1 = new QLabel(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->addWidget(StatusBar1, 1);
    statusBar()->setSizeGripEnabled(true);
    PB = new QProgressBar(statusBar());
    PB->setObjectName(QStringLiteral("PB"));
    PB->setFixedSize(150, 13);
    PB->setTextVisible(false);
    statusBar()->addPermanentWidget(PB);
    PB->hide();
}

void TF_MAIN::updateEmptyHint()
{
    // The pointer is tested first because rows can change before the store exists. An unloaded
    // store must not pass for an empty one.
    EmptyHint->setVisible(TSM && loaded_ && TSM->entryCount() == 0);
}

QString TF_MAIN::statusText() const
{
    return StatusBar1->text();
}

void TF_MAIN::setStatusText(const QString& text)
{
    // Titles and searched text, shown and read out as they are.
    dialogs::setCaption(StatusBar1, text);
}

int TF_MAIN::columnWidth(int column) const
{
    // Without the leading :: this would call itself.
    return ::columnWidth(*ListView1, column);
}

int TF_MAIN::activeTab() const
{
    return PageControl1->currentIndex();
}

QString TF_MAIN::activeTabCaption() const
{
    const QAbstractButton* tab = PageControl1->tab(PageControl1->currentIndex());
    // With no tab at the current index the caption is empty.
    return tab ? tab->text() : QString();
}

QString TF_MAIN::browserProgram(const QAction* item) const
{
    return settings_->browserProgram(item);
}

void TF_MAIN::resetWindowBounds()
{
    // Cleared first because OuterBounds makes no frame correction while the window is minimised,
    // maximised or full screen. Other state flags are kept.
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    // These bounds include the frame. With a frame of 30 pixels on top and 1 on the other sides,
    // the inner area ends up at (25, 54), 748 by 443.
    outerBounds_->apply(kFirstBounds);
}

void TF_MAIN::readSettings()
{
    const IniFile ini = settingsFile_.read();
    const WindowSettings settings = WindowSettings::load(ini, kFirstBounds, kDefaultColumnWidth);

    startState_ = settings.startState();
    startBounds_ = startState_ == 2 ? platform::workArea() : *settings.bounds;
    for (int c = 0; c < field::Count; ++c)
        ::setColumnWidth(*ListView1, c, settings.columnWidths[c]);
    TabSortIds = settings.sortIds;
    PageControl1->setCurrentIndex(settings.lastTab);
    MN_TAIGAI_ERR->setChecked(settings.excludeFailed);

    QAction* fontItem = MN_FS10;
    for (QAction* item : fontSizeItems())
        if (item->objectName() == settings.listFontItem)
            fontItem = item;

    InitialColor = settings.initialColor;
    // Every command that reads the Favorites folder asks the platform for it.
    platform::setFavoritesLocation(readFavoritesFolder(ini));

    settings_->loadBrowserEntries(ini);
    // The browser items' Edit-menu copies are never shown.
    for (int i = 0; i < 3; ++i)
        editMenuCopy(QString::fromLatin1(browserDefaults(i).name))->setVisible(false);
    ::applyListFont(*ListView1, fontItem);
}

bool TF_MAIN::FormCreate()
{
    platform::setApplicationId(QString::fromLatin1(kAppId));
    setWindowTitle(QString::fromUtf8(kTitle));
    // A window that does not start leaves no lock file behind.
    const auto unlockUnlessLoaded = qScopeGuard([this] {
        if (!loaded_)
            lock_.reset();
    });
    try {
        platform::prepareUserDir(Files);
        // Two windows on one data file would drop each other's changes.
        lock_ = std::make_unique<ProgramLock>(Files.userDir);
        if (lock_->tryLock() == ProgramLock::HeldByOther) {
            prompts().warning(QStringLiteral("既に起動しています"));
            return false;
        }
        readSettings();

        const QString dataFile = Files.dataFile();
        if (!platform::fileExists(dataFile)) {
            prompts().warning(RestoreCommands::missingDataFileText(dataFile));
            return false;
        }
        auto store = std::make_unique<::TSM>();
        dataFile_->load(*store);
        TSM = std::move(store);
        ListRows->follow(TSM.get());
        TSM->listen([this](const StoreNotice& notice) {
            if (notice.replaced || !notice.removed.empty() || !notice.inserted.empty() || notice.changes(field::Url))
                duplicatesStale_ = true;
        });
        changes_ = std::make_unique<ChangeApplier>(*TSM, *dataFile_, [] { return platform::GetSpPath(platform::CSIDL_FAVORITES); });
        journal_ = std::make_unique<JournalKeeper>(Files.journalFile(), *TSM, changes_->history(),
                                                   [](const QString& text) { prompts().warning(text); });
        changes_->setBeforeChange([this] { journal_->ensureRead(); });
        dataFile_->setOnSaved([this] { journal_->saved(); });
        bindUndoItems();
        loaded_ = true;
        // Changes a crash kept only in the journal come back, and reach
        // the data file at once.
        if (const std::optional<QString> replayed = journal_->replayAfterCrash()) {
            dataFile_->save(*TSM);
            prompts().information(*replayed);
        }
    } catch (const AppError& e) {
        // Nothing was loaded, so nothing may be written at closing.
        prompts().error(e.message());
        return false;
    }

    // A new user (the installed program's first start, or a folder without
    // settings) sees columns that read, not 50 px each. A file that cannot
    // be written is reported and the window starts all the same.
    guarded([this] {
        if (writeFirstSettings(settingsFile_.path()))
            for (int c = 0; c < field::Count; ++c)
                ::setColumnWidth(*ListView1, c, kInitialColumnWidths[c]);
    });
    CBO_SEEK->addItems(loadSearchHistory(Files.searchHistoryFile()));
    CBO_SEEK->setCurrentIndex(-1);
    guarded([this] { PageControl1Change(); });
    updateEmptyHint();
    // Decoding the file and sorting the first list leave much freed memory
    // behind; give it back rather than keep it resident.
    platform::releaseFreedMemory();
    // The path index every command looks entries up in is made once the
    // window is up, so that the first command does not wait for it.
    QTimer::singleShot(0, this, [this] { guarded([this] { TSM->prepareLookups(); }); });

    outerBounds_->apply(startBounds_);
    if (startState_ == 2)
        setWindowState(Qt::WindowMaximized);
    else if (startState_ == 1)
        setWindowState(Qt::WindowMinimized);
    return true;
}

bool TF_MAIN::FormCloseQuery()
{
    if (!loaded_)
        return true;
    try {
        dataFile_->save(*TSM);

        WindowSettings settings;
        if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
            settings.bounds = frameGeometry();
        for (int c = 0; c < field::Count; ++c)
            settings.columnWidths[c] = columnWidth(c);
        settings.sortIds = TabSortIds;
        settings.lastTab = PageControl1->currentIndex();
        settings.excludeFailed = MN_TAIGAI_ERR->isChecked();
        settingsFile_.write([&](IniFile& ini) { settings.save(ini); });

        QStringList history;
        for (int i = 0; i < CBO_SEEK->count(); ++i)
            history << CBO_SEEK->itemText(i);
        saveSearchHistory(Files.searchHistoryFile(), history);
    } catch (const AppError& e) {
        prompts().error(e.message());
        return false;
    }
    return true;
}

void TF_MAIN::closeEvent(QCloseEvent* event)
{
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

// Goes through close(), so the menu item takes the same path as the title bar's button:
// closeEvent, then FormCloseQuery with its saving.
void TF_MAIN::Exit1Click()
{
    close();
}
