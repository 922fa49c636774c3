// libFuzzer target for the shortcut reader of the Favorites scan: from any
// file the scan takes either nothing or an address that fits one line of
// the data file, has no blanks at its ends, and reads back the same from
// the shortcut the bookmark import would write for it.
#include "bookmarks/shortcut_writer.h"
#include "fuzz_targets.h"
#include "import/favorites_scan.h"
#include "scratch_folder.h"
#include "store/tsm.h"

#include <cstdlib>

QByteArray fuzzShortcut(QByteArrayView input, const QString& folder)
{
    const QString path = scratchFile(folder, QStringLiteral("link.url"), input);
    const QString url = readShortcutUrl(path);
    if (url.isEmpty())
        return {};
    if (url != url.trimmed())
        std::abort();  // blanks the address does not have
    try {
        checkFieldText(url);
    } catch (...) {
        std::abort();  // would break the data file's lines
    }
    const QString written = scratchFile(folder, QStringLiteral("written.url"), shortcutBytes(url));
    if (readShortcutUrl(written) != url)
        std::abort();  // the import's own shortcut does not read back
    return url.toUtf8();
}
