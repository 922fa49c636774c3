#pragma once
// The rows of the report list, behind a QTreeView.
#include "colors/color_text.h"
#include "list/list_rows.h"

#include <QAbstractTableModel>
#include <functional>
#include <optional>
#include <vector>

class ListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    // Stops following: a store that outlives its list calls no one gone.
    ~ListModel() override { follow(nullptr); }

    static const char* const kCaptions[field::Count];
    static bool isCentred(int column);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void setRows(std::vector<ListRow> rows);
    const ListRow& row(int r) const { return rows_[r]; }
    const std::vector<ListRow>& rows() const { return rows_; }

    // The row's Color text as a value, read when the text changed; nothing
    // for a text that is neither a colour name nor a number.
    std::optional<TColor> rowColor(int r) const { return colors_[size_t(r)]; }
    // What the view paints a row of the given colour on (Qt::BackgroundRole);
    // an invalid value leaves the view's own background. The model knows no
    // palette, so the window gives it this; without one no row is coloured.
    using Background = std::function<QVariant(TColor)>;
    void setBackground(Background background);
    // The tooltip of a cell (Qt::ToolTipRole), asked only when the view
    // shows one; an empty text shows none.
    using ToolTip = std::function<QString(const ListRow& row, int column)>;
    void setToolTip(ToolTip toolTip) { toolTip_ = std::move(toolTip); }
    // Position of the row with this identity, or -1 when the list no longer
    // holds it. hint: where the row is expected, looked at first.
    int findRow(quint64 id, int hint = -1) const;
    // Puts row order[i] at position i; the selection follows its rows.
    void reorder(const std::vector<int>& order);
    // Removes the rows at these positions (any order, duplicates and
    // positions out of range ignored); the other rows keep their order and
    // identities. A few runs of neighbouring rows go as separate removals,
    // so the view keeps its place and selection; many scattered rows go in
    // one reset, so that the cost does not grow with rows times runs.
    void removeRowsAt(std::vector<int> positions);

    // Keeps the rows in step with the store (null: with none): each change
    // it applies reaches the rows of the entries it changed or removed, in
    // one notice of the model. Rows of entries that came in, or of a store
    // replaced whole, come with the next setRows. A store that goes before
    // its list must be let go first (follow(nullptr)).
    void follow(TSM* store);
    void storeChanged(const TSM& store, const StoreNotice& notice);

private:
    // Position of the row made from the entry, or -1; one row per entry.
    int rowOfEntry(EntryId id) const;
    void showChangedEntries(const TSM& store, const StoreNotice& notice);
    // The rows that act on another entry than their own, the first of its
    // case twins, in list order.
    const std::vector<int>& rowsActingOnTwins(const TSM& store) const;

    void colorChanged(int r);

    std::vector<ListRow> rows_;
    // colors_[r]: rows_[r]'s Color text read as a value, kept in step with
    // rows_ by every change, so that painting never parses a text.
    std::vector<std::optional<TColor>> colors_;
    Background background_;
    ToolTip toolTip_;
    TSM* store_ = nullptr;
    int listener_ = -1;
    // rowOfId_[id - idBase_]: the row of each entry, made when a notice
    // first asks after the rows changed, so that filling the list costs
    // nothing more.
    mutable std::vector<int> rowOfId_;
    mutable EntryId idBase_ = 0;
    mutable bool rowOfIdKnown_ = false;
    // rowsActingOnTwins, kept while the rows and the store's paths
    // (twinRowsPaths_: the version they were found at) stay as they are,
    // so that a change of one entry costs no look at every row.
    mutable std::vector<int> twinRows_;
    mutable quint64 twinRowsPaths_ = 0;
    mutable bool twinRowsKnown_ = false;
};
