#pragma once
// Title search and its history.
#include "list/list_rows.h"

#include <QStringList>

constexpr int kHistoryLimit = 20;

// Puts text first in the history unless an item equal to it without regard
// to letter case is there already (that item keeps its place); a new text
// that makes the history exactly 21 items long pushes the oldest out.
void rememberSearch(QStringList& history, const QString& text);
// For each row, whether its title contains text, both upper-cased the
// locale's way.
std::vector<bool> titlesContaining(const std::vector<ListRow>& rows, const QString& text);
