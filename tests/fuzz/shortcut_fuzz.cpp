// libFuzzer target for the shortcut reader of the Favorites scan: from any
// file the scan takes either nothing or an address that fits one line of
// the data file, has no blanks at its ends, and reads back the same from
// the shortcut the bookmark import would write for it.
#include "bookmarks/shortcut_writer.h"
#include "import/favorites_scan.h"
#include "scratch_folder.h"
#include "store/tsm.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = scratchFile(QStringLiteral("link.url"), QByteArrayView(data, qsizetype(size)));
    const QString url = readShortcutUrl(path);
    if (url.isEmpty())
        return 0;
    if (url != url.trimmed())
        std::abort();  // blanks the address does not have
    try {
        checkFieldText(url);
    } catch (...) {
        std::abort();  // would break the data file's lines
    }
    const QString written = scratchFile(QStringLiteral("written.url"), shortcutBytes(url));
    if (readShortcutUrl(written) != url)
        std::abort();  // the import's own shortcut does not read back
    return 0;
}
