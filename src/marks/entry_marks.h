#pragma once
// The special, excluded and weekday marks and the colour of entries,
// changed in the store and in the rows that show them. Each row's entry is
// the first holding its FilePath; a row whose path no entry holds shows
// the empty text and the store stays as it was.
#include "colors/color_text.h"
#include "store/entry_mark.h"

#include <QString>

#include <functional>
#include <vector>

class ListModel;
class QItemSelection;
class TSM;

// Switches the mark in field markField (Excluded or Special) of entry k:
// a line with any text becomes empty, an empty line becomes mark. The
// entry's new text.
QString toggleMarkOfEntry(TSM& store, int k, int markField, const QString& mark);
// Gives field f of entry k the text (the weekday or colour text; the empty
// text clears it). The text.
QString setFieldOfEntry(TSM& store, int k, int f, const QString& text);

// For each row position, top to bottom, runs step on the entry holding the
// row's FilePath and shows what it returns in the row's field f; a row
// whose entry is gone shows an empty field. The rows change in one notice,
// so the list repaints once.
void changeRows(TSM& store, ListModel& rows, const std::vector<int>& positions, int f,
                const std::function<QString(int entry)>& step);

// The value of a colour text; throws AppError when it is neither a colour
// name nor a number.
TColor colorOfText(const QString& text);

// The rows a selection touches, ascending, each once: the list selects
// whole rows, and asking the selection row by row would cost rows times
// ranges.
std::vector<int> rowsIn(const QItemSelection& selection);
