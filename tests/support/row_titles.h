#pragma once
// The titles of built list rows, in their order.
#include "list/list_rows.h"

#include <QStringList>

#include <vector>

inline QStringList titles(const std::vector<ListRow>& rows)
{
    QStringList out;
    for (const ListRow& r : rows)
        out << r.fields[field::Title];
    return out;
}
