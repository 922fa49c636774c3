// The data file and the search history: both plain text files of lines,
// written in code page 932 without a mark.
#include "store/tsm.h"

#include "app/app_error.h"
#include "store/text_file.h"

void loadDataFile(TSM& store, const QString& path)
{
    store.assignLines(readTextFile(path).lines);
}

void saveDataFile(const TSM& store, const QString& path)
{
    writeAnsiFile(path, store.Count(), [&store](qsizetype line) -> const QString& {
        return store.Strings(int(line));
    });
}

// A missing or unreadable history only means an empty drop-down list.
QStringList loadSearchHistory(const QString& path)
{
    try {
        return readTextFile(path).lines;
    } catch (const AppError&) {
        return {};
    }
}

void saveSearchHistory(const QString& path, const QStringList& items)
{
    writeTextFile(path, items, TextEncoding::Ansi);
}
