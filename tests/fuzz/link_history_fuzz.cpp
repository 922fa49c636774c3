// libFuzzer target for the link history reader: any bytes are either
// refused whole (and set aside) or read into a history; a history read once
// writes a file that reads again and writes the same bytes, keeps at most
// five results per address, and answers the dead rule without fault.
#include "fuzz_targets.h"
#include "scratch_folder.h"
#include "web/link_history.h"

#include <QDateTime>

#include <cstdlib>

QByteArray fuzzLinkHistory(QByteArrayView input, const QString& folder)
{
    const QString path = scratchFile(folder, QStringLiteral("linkhistory.txt"), input);
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    const LoadedHistory loaded = loadLinkHistory(path, now);
    if (!loaded.warning.isEmpty())
        return "refused";
    const LinkHistory& history = loaded.history;
    for (int i = 0; i < history.addressCount(); ++i) {
        const QString address = history.addressAt(i);
        const std::vector<LinkResult>* results = history.results(address);
        if (!results || results->empty() || results->size() > size_t(kMaxResultsPerAddress))
            std::abort();
        history.deadState(address);
    }
    saveLinkHistory(history, path);
    const QByteArray written = readFileBytes(path);
    const LoadedHistory again = loadLinkHistory(path, now);
    if (!again.warning.isEmpty() || again.history.toBytes() != written ||
        again.history.addressCount() != history.addressCount())
        std::abort();  // what was read does not write back
    return written;
}
