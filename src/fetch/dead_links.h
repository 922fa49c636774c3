#pragma once
// The rows of "リンク切れの一覧": every listed favorite whose latest check
// was not alive, the confirmed dead first, then the suspect, the moved and
// the rest, with the evidence a user needs to decide.
#include "list/list_rows.h"
#include "web/link_history.h"

#include <QAbstractTableModel>
#include <QString>

#include <optional>
#include <vector>

class TSM;

struct DeadLinkRow {
    quint64 rowId = 0;           // the list row's identity
    int listRow = 0;             // where it stood in the list
    EntryId entryId = kNoEntry;  // the list row's entry
    QString title;
    QString address;
    LinkResult latest;
    DeadState dead = DeadState::None;
    qint64 since = 0;                      // the first of the latest results with this verdict
    int checks = 0;                        // how many of the latest results gave it
    std::optional<ArchiveResult> archive;  // the last archive look-up
};

// The row of a favorite with this title and address while its latest check
// was not alive (its list row and entry are the caller's to name).
std::optional<DeadLinkRow> deadLinkRowOf(const QString& title, const QString& address, const LinkHistory& history);
std::vector<DeadLinkRow> deadLinkRows(const std::vector<ListRow>& rows, const LinkHistory& history);

// The verdict as the dialog and the tooltip show it.
QString verdictText(const LinkResult& latest, DeadState dead);
// The evidence, with the new address of a move.
QString evidenceText(const LinkResult& latest);
// The tooltip of an Updated cell: verdict and evidence of the latest check.
QString resultToolTip(const LinkHistory& history, const QString& address);

class DeadLinkModel : public QAbstractTableModel {
public:
    enum Column { Title, Address, VerdictColumn, Evidence, Since, Checks, Archive, ColumnCount };

    explicit DeadLinkModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    ~DeadLinkModel() override;
    void setRows(std::vector<DeadLinkRow> rows);
    // Keeps the rows in step with the store (null: with none), each change
    // in one notice of the model: the row of an entry that went is dropped,
    // one whose title or address changed is made again from the history,
    // and dropped when that finds its latest check alive or none.
    void follow(TSM* store, const LinkHistory* history);
    const DeadLinkRow& row(int r) const { return rows_[size_t(r)]; }
    // Each row's archive look-up as the history now has it.
    void updateArchives(const LinkHistory& history);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void storeChanged(const StoreNotice& notice);

    std::vector<DeadLinkRow> rows_;
    TSM* store_ = nullptr;
    const LinkHistory* history_ = nullptr;
    int listener_ = -1;
};
