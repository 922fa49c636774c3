// libFuzzer target for the link history reader: any bytes are either
// refused whole or read into a history; a history read once writes a file
// that reads again and writes the same bytes, keeps at most five results per
// address, and answers the dead rule without fault.
#include "web/link_history.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto history = LinkHistory::fromBytes(QByteArrayView(data, qsizetype(size)));
    if (!history)
        return 0;
    const QByteArray written = history->toBytes();
    const auto again = LinkHistory::fromBytes(written);
    if (!again || again->toBytes() != written || again->addressCount() != history->addressCount())
        std::abort();  // what was read does not write back
    for (int i = 0; i < history->addressCount(); ++i) {
        const QString address = history->addressAt(i);
        const std::vector<LinkResult>* results = history->results(address);
        if (!results || results->empty() || results->size() > size_t(kMaxResultsPerAddress))
            std::abort();
        history->deadState(address);
    }
    return 0;
}
