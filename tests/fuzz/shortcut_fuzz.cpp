// libFuzzer target for the shortcut rules: from any file the reader takes
// either nothing or an address that fits one line of the data file, has no
// blanks at its ends, and reads back the same from the shortcut the
// bookmark import would write for it; and whatever the address change
// writes into the file, the reader reads as the new address.
#include "fuzz_targets.h"
#include "scratch_folder.h"
#include "store/tsm.h"
#include "web/shortcut_file.h"

#include <cstdlib>

namespace {

// New addresses as the address change makes them (ASCII), with a '+' that
// UTF-7 must escape.
const QByteArray kNewAddresses[] = {"https://example.com/new/", "http://xn--r8jz45g.jp/a+b?c=%E3%81%82~\\"};

}  // namespace

QByteArray fuzzShortcut(QByteArrayView input, const QString& folder)
{
    const QString path = scratchFile(folder, QStringLiteral("link.url"), input);
    const QString url = readShortcutUrl(path);
    QByteArray out = url.toUtf8();
    for (const QByteArray& address : kNewAddresses) {
        const std::optional<QByteArray> changed = withShortcutAddress(input, url, address);
        if (!changed)
            continue;
        const QString rewritten = scratchFile(folder, QStringLiteral("changed.url"), *changed);
        if (readShortcutUrl(rewritten) != QString::fromLatin1(address))
            std::abort();  // the reader does not see the address the change wrote
        out += '\n' + *changed;
    }
    if (url.isEmpty())
        return out;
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
    return out;
}
