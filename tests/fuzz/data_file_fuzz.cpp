// libFuzzer target for the data file reader: any bytes load into whole
// entries; the column loader (code page 932 without a mark) reads the same
// lines as the plain text reader; and what was loaded, saved and loaded
// again is the same, a line the code page cannot hold aside, whose saved
// form then stays as it is from the first save on.
#include "fuzz_targets.h"
#include "scratch_folder.h"
#include "store/text_file.h"
#include "store/tsm.h"
#include "support/store_view.h"

#include <cstdlib>

namespace {

QByteArray savedBytes(const TSM& store, const QString& path)
{
    saveDataFile(store, path);
    return readFileBytes(path);
}

}  // namespace

QByteArray fuzzDataFile(QByteArrayView bytes, const QString& folder)
{
    const QString path = scratchFile(folder, QStringLiteral("mizuoidata.txt"), bytes);
    TSM store;
    loadDataFile(store, path);
    const QStringList read = storeLines(store);
    if (read.size() % field::Count != 0)
        std::abort();  // a part of an entry

    QStringList plain = decodeText(bytes).lines;
    while (plain.size() % field::Count != 0)
        plain.append(QString());
    if (plain != read)
        std::abort();  // the two readers disagree

    const QByteArray saved = savedBytes(store, path);
    TSM again;
    loadDataFile(again, path);
    bool held = true;
    for (const QString& line : read)
        held = held && ansiHolds(line);
    if (held ? storeLines(again) != read : savedBytes(again, path) != saved)
        std::abort();  // what was saved does not load back
    return saved;
}
