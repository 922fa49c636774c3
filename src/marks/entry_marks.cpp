#include "marks/entry_marks.h"

#include "app/app_error.h"
#include "list/list_model.h"
#include "store/tsm.h"

#include <QItemSelection>

#include <algorithm>

QString ToggleEntryMark(TSM& store, QStringView filePath, int markField, const QString& mark)
{
    const int entry = store.findEntry(filePath);
    if (entry < 0)
        return QString();
    // The entry's line decides, not the row's text: any text counts as set.
    if (!store.field(entry, markField).isEmpty()) {
        store.setField(entry, markField, QString());
        return QString();
    }
    store.setField(entry, markField, mark);
    return mark;
}

namespace {

QString setEntryField(TSM& store, QStringView filePath, int f, const QString& text)
{
    const int entry = store.findEntry(filePath);
    if (entry < 0)
        return QString();
    store.setField(entry, f, text);
    return text;
}

}  // namespace

QString SetEntryWeekday(TSM& store, QStringView filePath, const QString& weekday)
{
    return setEntryField(store, filePath, field::Weekday, weekday);
}

QString SetEntryColor(TSM& store, QStringView filePath, const QString& colorText)
{
    return setEntryField(store, filePath, field::Color, colorText);
}

void changeRows(ListModel& rows, const std::vector<int>& positions, int f,
                const std::function<QString(QStringView filePath)>& step)
{
    std::vector<QString> texts;
    texts.reserve(positions.size());
    for (int r : positions)
        texts.push_back(step(rows.row(r).fields[field::FilePath]));
    rows.setFieldOfRows(positions, f, std::move(texts));
}

TColor colorOfText(const QString& text)
{
    if (const std::optional<TColor> value = TextToColor(text))
        return *value;
    throw AppError(QStringLiteral("\"%1\" は色ではありません").arg(text));
}

std::vector<int> rowsIn(const QItemSelection& selection)
{
    std::vector<int> rows;
    for (const QItemSelectionRange& range : selection)
        for (int r = range.top(); r <= range.bottom(); ++r)
            rows.push_back(r);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}
