#pragma once
// The edits that the special, excluded and weekday marks and the colour
// make to the entries of rows. Each row's entry is the one it acts on
// (TSM::entryActedOn: case twins act on the first); a row whose entry is
// gone gives no edit.
#include "colors/color_text.h"
#include "store/entry_mark.h"
#include "store/store_change.h"

#include <QString>

#include <functional>
#include <vector>

class ListModel;
class QItemSelection;
class TSM;

// For each row position, top to bottom, the edit giving field f of the
// row's entry next(its text): the entry's line decides, not the row's.
// Rows acting on one entry change it in turn, as one edit with its last
// text.
std::vector<FieldEdit> editsOfRows(const TSM& store, const ListModel& rows, const std::vector<int>& positions, int f,
                                   const std::function<QString(const QString& text)>& next);

// The special or excluded mark switched: a line with any text becomes
// empty, an empty line becomes mark.
inline QString toggledMark(const QString& text, const QString& mark)
{
    return text.isEmpty() ? mark : QString();
}

// The value of a colour text; throws AppError when it is neither a colour
// name nor a number.
TColor colorOfText(const QString& text);

// The rows a selection touches, ascending, each once: the list selects
// whole rows, and asking the selection row by row would cost rows times
// ranges.
std::vector<int> rowsIn(const QItemSelection& selection);
