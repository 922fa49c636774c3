/*
 * Keeps a search history without repeats that differ only in letter case, and flags the rows whose
 * title contains a text.
 */
#include "list/search.h"

#include "platform/platform.h"

void rememberSearch(QStringList& history, const QString& text)
{
    const QString folded = platform::foldCase(text);
    for (const QString& item : history)
        if (platform::foldCase(item) == folded)
            return;
    history.prepend(text);
    if (history.size() == kHistoryLimit + 1)
        history.removeLast();
}

std::vector<bool> titlesContaining(const std::vector<ListRow>& rows, const QString& text)
{
    // Converted once here, since the loop below would otherwise repeat it per row.
    const QString needle = platform::upperText(text);
    std::vector<bool> found(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        found[i] = platform::upperText(rows[i].fields[field::Title]).contains(needle);
    return found;
}
