// libFuzzer target for the data file reader: any bytes load into whole
// entries; the column loader (code page 932 without a mark, UTF-8 after
// its mark) reads the same lines as the plain text reader; what was loaded,
// saved and loaded again is the same, every line (no text is lost: code
// page 932 while all fit, otherwise UTF-8), and saving that again writes
// the same bytes; the save is code page 932 exactly when every line fits.
#include "fuzz_targets.h"
#include "scratch_folder.h"
#include "store/data_file.h"
#include "store/text_file.h"
#include "store/tsm.h"
#include "support/store_view.h"

#include <cstdlib>

namespace {

QByteArray savedBytes(const TSM& store, const QString& path)
{
    DataFile(path).save(store);
    return readFileBytes(path);
}

}  // namespace

QByteArray fuzzDataFile(QByteArrayView bytes, const QString& folder)
{
    const QString path = scratchFile(folder, QStringLiteral("mizuoidata.txt"), bytes);
    TSM store;
    DataFile(path).load(store);
    const QStringList read = storeLines(store);
    if (read.size() % field::Count != 0)
        std::abort();  // a part of an entry

    QStringList plain = decodeText(bytes).lines;
    while (plain.size() % field::Count != 0)
        plain.append(QString());
    if (plain != read)
        std::abort();  // the two readers disagree

    const QByteArray saved = savedBytes(store, path);
    bool fits = true;
    for (const QString& line : read)
        fits = fits && ansiHolds(line);
    if (saved.startsWith("\xEF\xBB\xBF") == fits)
        std::abort();  // code page 932 although a line does not fit, or UTF-8 although all do
    TSM again;
    DataFile(path).load(again);
    if (storeLines(again) != read)
        std::abort();  // what was saved does not load back
    if (savedBytes(again, path) != saved)
        std::abort();  // the saved form changes on the next save
    return saved;
}
