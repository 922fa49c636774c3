#pragma once
// The selection that shows which rows a fetch-all run has fetched so far.
// A selection grown one row at a time keeps a range per row, which every
// later select and every paint of the list walks: the rows are selected a
// few times a second as the fewest ranges, while the workers wait for none
// of it.
#include <QObject>
#include <QTimer>

#include <utility>
#include <vector>

class CommandContext;

class FetchedSelection : public QObject {
public:
    explicit FetchedSelection(CommandContext& context, QObject* parent = nullptr);

    // A new run: no row fetched yet.
    void clear();
    // The row with this id, which stood at listRow when the run started,
    // was fetched.
    void add(quint64 rowId, int listRow);
    // Selects every row fetched so far, where each stands now.
    void selectNow();

private:
    CommandContext& w_;
    // Each row's id and where it was last seen.
    std::vector<std::pair<quint64, int>> rows_;
    QTimer timer_;
};
