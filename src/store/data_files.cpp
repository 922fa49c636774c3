// The data file and the search history: both plain text files of lines,
// written in code page 932 without a mark while every text fits it, and
// otherwise in UTF-8 with its mark.
#include "store/tsm.h"

#include "platform/app_error.h"
#include "platform/both_halves.h"
#include "store/data_file.h"
#include "store/file_access.h"
#include "store/text_file.h"

#include <algorithm>

namespace {

// Entries k in [first, end): first a block for each, with room for the
// fields its lines fill, then the texts column by column. A column's texts
// so lie together in memory in entry order, the way the tabs, sorting and
// the path index read them.
void placeEntries(QByteArrayView bytes, TextEncoding encoding, const std::vector<LineSpan>& lines, size_t first,
                  size_t end, std::vector<SharedEntry>& entries)
{
    const auto lineOf = [&](size_t k, int f) -> const LineSpan* {
        const size_t line = k * field::Count + size_t(f);
        return line < lines.size() && lines[line].length > 0 ? &lines[line] : nullptr;
    };
    EntryChunks chunks;
    for (size_t k = first; k < end; ++k) {
        unsigned present = 0;
        for (int f = 0; f < field::Count; ++f)
            if (lineOf(k, f))
                present |= 1u << f;
        entries[k] = SharedEntry::withRoomFor(present, chunks);
    }
    LineDecoder decoder(encoding);
    for (int f = 0; f < field::Count; ++f) {
        for (size_t k = first; k < end; ++k) {
            if (const LineSpan* line = lineOf(k, f))
                entries[k].fill(f, decoder.decode(bytes.sliced(line->start, line->length), chunks));
        }
    }
}

// The entries of a code page 932 or UTF-8 data file (bytes after the
// mark); a last incomplete entry gets empty fields. A large file is placed
// in two halves at once.
std::vector<SharedEntry> decodeEntries(QByteArrayView bytes, TextEncoding encoding, const std::vector<LineSpan>& lines)
{
    const size_t count = (lines.size() + field::Count - 1) / field::Count;
    std::vector<SharedEntry> entries(count);
    if (count < platform::kTwoThreadsFrom) {
        placeEntries(bytes, encoding, lines, 0, count, entries);
        return entries;
    }
    const size_t half = count / 2;
    platform::runBothHalves([&] { placeEntries(bytes, encoding, lines, 0, half, entries); },
                            [&] { placeEntries(bytes, encoding, lines, half, count, entries); });
    return entries;
}

}  // namespace

void loadDataBytes(TSM& store, QByteArrayView bytes)
{
    // Code page 932, and UTF-8 after its mark (the form a store takes when
    // a text does not fit the code page), are placed column by column;
    // UTF-16 goes through the plain reader.
    const TextEncoding encoding = encodingOf(bytes);
    const QByteArrayView text = encoding == TextEncoding::Utf8Bom ? bytes.sliced(3) : bytes;
    std::vector<LineSpan> lines;
    if ((encoding != TextEncoding::Ansi && encoding != TextEncoding::Utf8Bom) || !ansiLineSpans(text, lines)) {
        store.assignLines(decodeText(bytes).lines);
        return;
    }
    store.assignEntries(decodeEntries(text, encoding, lines));
}

std::vector<SharedEntry> dataEntries(QByteArrayView bytes)
{
    const TextEncoding encoding = encodingOf(bytes);
    const QByteArrayView text = encoding == TextEncoding::Utf8Bom ? bytes.sliced(3) : bytes;
    std::vector<LineSpan> lines;
    if ((encoding == TextEncoding::Ansi || encoding == TextEncoding::Utf8Bom) && ansiLineSpans(text, lines))
        return decodeEntries(text, encoding, lines);
    // The plain reader's lines, ten to an entry, a last short one padded.
    const QStringList all = decodeText(bytes).lines;
    std::vector<SharedEntry> entries;
    entries.reserve(size_t((all.size() + field::Count - 1) / field::Count));
    EntryChunks chunks;
    for (qsizetype first = 0; first < all.size(); first += field::Count) {
        Entry fields;
        for (qsizetype i = first; i < std::min(first + field::Count, all.size()); ++i) {
            checkFieldText(all[i]);
            fields[size_t(i - first)] = all[i];
        }
        entries.push_back(SharedEntry::placedIn(fields, chunks));
    }
    return entries;
}

QByteArray dataFileBytes(const TSM& store)
{
    return encodeAnsiLines(store.Count(),
                           [&store](qsizetype line) -> const QString& { return store.Strings(int(line)); });
}

QByteArray dataFileBytes(const std::vector<SharedEntry>& entries)
{
    return encodeAnsiLines(qsizetype(entries.size()) * field::Count, [&entries](qsizetype line) -> const QString& {
        return entries[size_t(line / field::Count)][int(line % field::Count)];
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
