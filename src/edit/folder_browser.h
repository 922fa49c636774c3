#pragma once
// Choosing a folder inside one root folder: the root and the folders below
// it as a tree, nothing above or beside it, no files, no way to make a
// folder. Walked by mouse or by keyboard alone.
#include <QAbstractItemModel>
#include <QDialog>

#include <memory>
#include <vector>

class QDialogButtonBox;
class QLabel;
class QPushButton;
class QTreeView;

// The root folder as the one top-level item, with its folders below it,
// read when a branch is first opened. Only real folders are shown: not
// hidden ones (a name starting with a dot), not links to folders (they
// could lead out of the root), not names that hold a line break.
class FolderTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit FolderTreeModel(const QString& root, QObject* parent = nullptr);
    ~FolderTreeModel() override;

    QModelIndex rootFolder() const;
    // The folder's path: the root as given, then the names below it.
    QString pathOf(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    struct Node;
    Node* nodeOf(const QModelIndex& index) const;

    std::unique_ptr<Node> top_;  // above the root: never shown
};

class FolderBrowser : public QDialog {
    Q_OBJECT
public:
    // text: what the label above the tree says.
    FolderBrowser(const QString& root, const QString& text, QWidget* owner = nullptr);

    // The chosen folder's full path; empty when none is chosen.
    QString selectedPath() const;

    // Shows the browser modally; the chosen folder's path, or the empty
    // text when the user cancels.
    static QString browse(QWidget* owner, const QString& root, const QString& text);

private:
    QLabel* LBL_TEXT = nullptr;
    QTreeView* Tree = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    FolderTreeModel* Folders = nullptr;
};
