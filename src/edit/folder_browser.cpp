/*
 * Shows a tree of folders in a modal dialog and gives back the path the user picks.
 * FolderTreeModel keeps Node objects below a hidden top node, and each index it makes carries a
 * raw pointer to its Node, so a node has to live as long as the model; nothing here removes one. A
 * branch is read from the disk once, in fetchMore, and until then hasChildren only probes for a
 * subfolder. FolderBrowser sets a tree view on the model and ties the OK button to the view's
 * current item.
 */
#include "edit/folder_browser.h"

#include "widgets/dialog_parts.h"
#include "widgets/japanese_font.h"
#include "platform/platform.h"
#include "store/text_file.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

// One folder in the tree. The children vector of its parent owns it, and parent is a plain pointer
// back. row is its position in that vector, so parent() can build an index without a search. While
// loaded is false, an empty children vector means "not read yet", not "no subfolders". The
// unique_ptr keeps a node's address fixed when the vector grows, which the pointers held in
// indexes depend on.
struct FolderTreeModel::Node {
    QString name;
    QString path;
    Node* parent = nullptr;
    int row = 0;
    bool loaded = false;
    std::vector<std::unique_ptr<Node>> children;
};

namespace {

// Folders that may be shown: real ones, not hidden, with a name the data
// file can hold. QDir::NoSymLinks leaves out links to folders.
constexpr QDir::Filters kShownFolders = QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks;

bool isShown(const QString& name)
{
    return isOneLine(name);
}

QStringList subfolderNames(const QString& folder)
{
    QStringList names;
    QDirIterator it(folder, kShownFolders);
    while (it.hasNext()) {
        it.next();
        if (isShown(it.fileName()))
            names << it.fileName();
    }
    // Sorting has to come before the nodes are made, because a node's row is fixed at that point.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return platform::compareText(a, b) < 0; });
    return names;
}

// Stops at the first match instead of listing the whole folder. It uses the same filter and name
// test as subfolderNames, so on an unchanged disk both agree on whether a branch has anything to
// show.
bool hasSubfolder(const QString& folder)
{
    QDirIterator it(folder, kShownFolders);
    while (it.hasNext()) {
        it.next();
        if (isShown(it.fileName()))
            return true;
    }
    return false;
}

}  // namespace

FolderTreeModel::FolderTreeModel(const QString& root, QObject* parent)
    : QAbstractItemModel(parent), top_(std::make_unique<Node>())
{
    // The top node has no path to read. Marking it loaded makes canFetchMore and fetchMore leave
    // it alone.
    top_->loaded = true;
    auto folder = std::make_unique<Node>();
    folder->path = platform::withoutTrailingSeparator(root);
    folder->name = QFileInfo(folder->path).fileName();
    // A path such as "/" has no file name, so the path itself is shown.
    if (folder->name.isEmpty())
        folder->name = folder->path;
    folder->parent = top_.get();
    top_->children.push_back(std::move(folder));
}

FolderTreeModel::~FolderTreeModel() = default;

FolderTreeModel::Node* FolderTreeModel::nodeOf(const QModelIndex& index) const
{
    // An invalid index is how Qt names the parent of the top-level items, so it maps to the hidden
    // node.
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : top_.get();
}

QModelIndex FolderTreeModel::rootFolder() const
{
    return index(0, 0);
}

QString FolderTreeModel::pathOf(const QModelIndex& index) const
{
    return index.isValid() ? nodeOf(index)->path : QString();
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    const Node* node = nodeOf(parent);
    if (column != 0 || row < 0 || row >= int(node->children.size()))
        return {};
    return createIndex(row, 0, node->children[size_t(row)].get());
}

QModelIndex FolderTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    const Node* up = nodeOf(child)->parent;
    // The hidden node must not get an index; Qt expects an invalid parent for a top-level item.
    if (up == top_.get())
        return {};
    // The row is the parent's own place among its siblings, not the child's.
    return createIndex(up->row, 0, const_cast<Node*>(up));
}

int FolderTreeModel::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention for tree models only column 0 has children.
    if (parent.column() > 0)
        return 0;
    return int(nodeOf(parent)->children.size());
}

int FolderTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const Node* node = nodeOf(index);
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return node->name;
        case Qt::ToolTipRole:
            return node->path;
        case Qt::DecorationRole:
            return QApplication::style()->standardIcon(QStyle::SP_DirIcon);
        default:
            return {};
    }
}

bool FolderTreeModel::hasChildren(const QModelIndex& parent) const
{
    const Node* node = nodeOf(parent);
    // Before loading, the answer comes from the disk, so the view can draw an expander without any
    // child nodes being made. After loading, the nodes alone decide.
    return node->loaded ? !node->children.empty() : hasSubfolder(node->path);
}

bool FolderTreeModel::canFetchMore(const QModelIndex& parent) const
{
    return !nodeOf(parent)->loaded;
}

void FolderTreeModel::fetchMore(const QModelIndex& parent)
{
    Node* node = nodeOf(parent);
    if (node->loaded)
        return;
    // Set before reading, so a folder that turns out empty is not asked for again. It is not
    // reset, so folders made later do not appear in a branch that was already opened.
    node->loaded = true;
    const QStringList names = subfolderNames(node->path);
    if (names.isEmpty())
        return;
    // The announced range must match the rows added below: three names give rows 0 to 2. No names
    // would give 0 to -1, hence the return above.
    beginInsertRows(parent, 0, int(names.size()) - 1);
    for (const QString& name : names) {
        auto child = std::make_unique<Node>();
        child->name = name;
        child->path = node->path + QLatin1Char('/') + name;
        child->parent = node;
        // Taken before the push, so the first child gets row 0.
        child->row = int(node->children.size());
        node->children.push_back(std::move(child));
    }
    endInsertRows();
}

FolderBrowser::FolderBrowser(const QString& root, const QString& text, QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FolderBrowser"));
    setWindowTitle(QStringLiteral("フォルダーの参照"));
    setAccessibleName(windowTitle());
    setFont(japaneseFont(12));

    auto* layout = new QVBoxLayout(this);
    LBL_TEXT = new QLabel(this);
    LBL_TEXT->setObjectName(QStringLiteral("LBL_TEXT"));
    LBL_TEXT->setWordWrap(true);
    dialogs::setCaption(LBL_TEXT, text);
    layout->addWidget(LBL_TEXT);

    Folders = new FolderTreeModel(root, this);
    Folders->setObjectName(QStringLiteral("Folders"));
    Tree = new QTreeView(this);
    Tree->setObjectName(QStringLiteral("Tree"));
    Tree->setModel(Folders);
    Tree->setHeaderHidden(true);
    Tree->setSelectionMode(QAbstractItemView::SingleSelection);
    Tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tree->setAccessibleName(text);
    LBL_TEXT->setBuddy(Tree);
    layout->addWidget(Tree, 1);

    const dialogs::OkCancelButtons buttons = dialogs::addOkCancelButtons(this);
    OKBtn = buttons.ok;
    CancelBtn = buttons.cancel;
    layout->addWidget(buttons.box);

    // The root is open and current, so the keyboard starts there.
    const QModelIndex rootFolder = Folders->rootFolder();
    Tree->expand(rootFolder);
    Tree->setCurrentIndex(rootFolder);
    // Connected after the root was made current, so this handler sees only later changes. It
    // disables OK whenever nothing is current, which keeps the user from accepting an empty path
    // that way.
    connect(Tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { OKBtn->setEnabled(current.isValid()); });
    Tree->setFocus();

    resize(340, 420);
    dialogs::centreOnScreen(this, owner);
}

QString FolderBrowser::selectedPath() const
{
    // This reads the current item, not the selection. With no current item the index is invalid
    // and pathOf gives an empty text.
    return Folders->pathOf(Tree->currentIndex());
}

QString FolderBrowser::browse(QWidget* owner, const QString& root, const QString& text)
{
    FolderBrowser browser(root, text, owner);
    if (browser.exec() != QDialog::Accepted)
        return {};
    return browser.selectedPath();
}
