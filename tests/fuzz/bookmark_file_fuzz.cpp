// libFuzzer target for the bookmark file reader: any bytes are either
// refused with a reason or read without a fault; what was read writes a file
// that reads back to the same links. The shortcut names made from the titles
// are checked too: never a separator, a leading dot, "." or "..", and never
// more than 255 bytes. Address and undefined-behaviour sanitizers catch any
// read past the input.
#include "link_keys.h"
#include "bookmarks/bookmark_file.h"
#include "bookmarks/shortcut_writer.h"
#include "fuzz_targets.h"
#include "scratch_folder.h"

#include <cstdlib>

namespace {

void checkName(const QString& name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QChar(0)) ||
        name.startsWith(QLatin1Char('.')) || name.toUtf8().size() > 255)
        std::abort();
}

}  // namespace

QByteArray fuzzBookmarkFile(QByteArrayView input, const QString& folder)
{
    const QString path = scratchFile(folder, QStringLiteral("bookmarks.html"), input);
    QString error;
    const auto file = readBookmarkFile(readFileBytes(path), &error);
    if (!file) {
        if (error.isEmpty())
            std::abort();  // refused without a reason
        return error.toUtf8();
    }
    for (const BookmarkLink& link : file->links) {
        if (link.folders.size() > kMaxBookmarkDepth)
            std::abort();
        checkName(safeFileName(link.title, hostOf(link.url)));
        for (const QString& folder : link.folders)
            checkName(safeFileName(folder, QStringLiteral("f")));
    }
    const QString written =
        scratchFile(folder, QStringLiteral("written.html"), writeBookmarkFile(file->links.toVector()));
    const auto again = readBookmarkFile(readFileBytes(written));
    if (!again || again->truncated || again->links.size() != file->links.size())
        std::abort();  // what was read does not write back
    // A folder's links are written together, so the order may change; the
    // links themselves may not.
    if (keysOf(file->links) != keysOf(again->links))
        std::abort();
    return readFileBytes(written);
}
