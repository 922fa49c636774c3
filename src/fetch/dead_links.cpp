#include "fetch/dead_links.h"

#include "web/history_keeper.h"
#include "web/archive_run.h"

#include <QDateTime>

#include <algorithm>

namespace {

// The order of the list: what needs the user first comes first.
int rank(const DeadLinkRow& row)
{
    if (row.dead == DeadState::Confirmed)
        return 0;
    if (row.dead == DeadState::Suspect)
        return 1;
    if (row.latest.lane == Lane::Moved || row.latest.lane == Lane::MovedHome)
        return 2;
    return 3;
}

QString timeText(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy/MM/dd H:mm"));
}

}  // namespace

std::vector<DeadLinkRow> deadLinkRows(const std::vector<ListRow>& rows, const LinkHistory& history)
{
    std::vector<DeadLinkRow> list;
    for (size_t r = 0; r < rows.size(); ++r) {
        const QString& address = rows[r].fields[field::Url];
        const std::vector<LinkResult>* results = history.results(address);
        if (!results || results->empty() || results->back().lane == Lane::Alive)
            continue;
        DeadLinkRow row;
        row.rowId = rows[r].id;
        row.entryId = rows[r].entryId;
        row.listRow = int(r);
        row.title = rows[r].fields[field::Title];
        row.address = address;
        row.latest = results->back();
        row.dead = deadStateOf(*results);
        auto first = results->end();
        while (first != results->begin() && (first - 1)->lane == row.latest.lane)
            --first;
        row.since = first->time;
        row.checks = int(results->end() - first);
        if (const ArchiveResult* archive = history.archive(address))
            row.archive = *archive;
        list.push_back(std::move(row));
    }
    std::stable_sort(list.begin(), list.end(), [](const DeadLinkRow& a, const DeadLinkRow& b) { return rank(a) < rank(b); });
    return list;
}

QString verdictText(const LinkResult& latest, DeadState dead)
{
    const QString deadText = deadStateText(dead);
    return deadText.isEmpty() ? laneText(latest.lane) : deadText;
}

QString evidenceText(const LinkResult& latest)
{
    if (latest.newAddress.isEmpty())
        return latest.evidence;
    return latest.evidence + QStringLiteral(" → ") + latest.newAddress;
}

QString resultToolTip(const LinkHistory& history, const QString& address)
{
    const std::vector<LinkResult>* results = history.results(address);
    if (!results || results->empty())
        return {};
    const LinkResult& latest = results->back();
    const QString text = verdictText(latest, deadStateOf(*results));
    const QString evidence = evidenceText(latest);
    return evidence.isEmpty() ? text : text + QStringLiteral(": ") + evidence;
}

void DeadLinkModel::setRows(std::vector<DeadLinkRow> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void DeadLinkModel::updateArchives(const LinkHistory& history)
{
    for (DeadLinkRow& row : rows_) {
        const ArchiveResult* archive = history.archive(row.address);
        row.archive = archive ? std::optional(*archive) : std::nullopt;
    }
    if (!rows_.empty())
        emit dataChanged(index(0, Archive), index(int(rows_.size()) - 1, Archive));
}

int DeadLinkModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int DeadLinkModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DeadLinkModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role != Qt::ToolTipRole))
        return {};
    const DeadLinkRow& row = rows_[size_t(index.row())];
    switch (index.column()) {
        case Title:
            return row.title;
        case Address:
            return row.address;
        case VerdictColumn:
            return verdictText(row.latest, row.dead);
        case Evidence:
            return evidenceText(row.latest);
        case Since:
            return timeText(row.since);
        case Checks:
            return row.checks;
        case Archive:
            // The copy's address where its date is shown.
            if (role == Qt::ToolTipRole && row.archive && !row.archive->copy.isEmpty())
                return row.archive->copy;
            return archiveCellText(row.archive ? &*row.archive : nullptr);
        default:
            return {};
    }
}

QVariant DeadLinkModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char* const captions[ColumnCount] = {"タイトル", "アドレス", "判定",      "根拠",
                                                      "いつから", "回数",     "アーカイブ"};
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount ||
        (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    return QString::fromUtf8(captions[section]);
}
