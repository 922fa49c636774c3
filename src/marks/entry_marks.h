#pragma once
// The special, excluded and weekday marks and the colour of entries,
// changed in the store and in the rows that show them. Each step finds its
// entry by FilePath; a row whose path no entry holds shows the empty text
// and the store stays as it was.
#include "marks/color_text.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <vector>

class ListModel;
class QItemSelection;
class TSM;

// The text of a set special or excluded mark.
inline QString markOn()
{
    return QStringLiteral("*");
}

// Switches the mark in field markField (Excluded or Special) of the first
// entry holding filePath: a line with any text becomes empty, an empty line
// becomes mark. The entry's new text.
QString ToggleEntryMark(TSM& store, QStringView filePath, int markField, const QString& mark);
// Gives the entry the weekday text (the empty text clears it). The text.
QString SetEntryWeekday(TSM& store, QStringView filePath, const QString& weekday);
// Gives the entry the colour text. The text.
QString SetEntryColor(TSM& store, QStringView filePath, const QString& colorText);

// For each row position, top to bottom, runs step with the row's FilePath
// and shows what it returns in the row's field f. The rows change in one
// notice, so the list repaints once.
void changeRows(ListModel& rows, const std::vector<int>& positions, int f,
                const std::function<QString(QStringView filePath)>& step);

// The value of a colour text; throws AppError when it is neither a colour
// name nor a number.
TColor colorOfText(const QString& text);

// The rows a selection touches, ascending, each once: the list selects
// whole rows, and asking the selection row by row would cost rows times
// ranges.
std::vector<int> rowsIn(const QItemSelection& selection);
