/*
 * Turns a typed address and a store entry into two edits held as data: new bytes for the shortcut
 * and a new Url for the entry. buildAddressEdit checks the address first, then where the shortcut
 * really lies, then its contents, so a bad address throws before any file is looked at. Each
 * refusal is an AppError ending with the address or path it concerns.
 */
#include "web/shortcut_address.h"

#include "platform/app_error.h"
#include "platform/file_ops.h"
#include "platform/platform.h"
#include "web/favorite_files.h"
#include "web/shortcut_file.h"
#include "store/tsm.h"

#include <QUrl>

std::optional<QString> shortcutAddress(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    // The host is needed too: http:/page has a fitting scheme but an empty host and is refused, as
    // is example.com, which has no scheme.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    // toEncoded leaves percent-encoded ASCII, so neither Latin-1 here nor toLatin1 in
    // buildAddressEdit loses a character.
    return QString::fromLatin1(url.toEncoded());
}

namespace {

// The shortcut's path with its folders' links resolved, where it may be
// rewritten; throws AppError naming it where it may not.
QString rewritablePath(const QString& path, const QString& favorites)
{
    // Only the folder is resolved. The last name stays as given, so that itemKind below can still
    // see a link there.
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString name = path.mid(slash + 1);
    const QString folder =
        slash < 0 ? QString() : platform::resolvedPath(slash == 0 ? QStringLiteral("/") : path.left(slash));
    const QString resolved = folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
    // An empty folder, as from a path without a slash, counts as missing and ends in the default
    // throw.
    switch (folder.isEmpty() ? platform::ItemKind::Missing : platform::itemKind(resolved)) {
        case platform::ItemKind::SymLink:
            // Rewriting it would write whatever it points at.
            throw AppError(QStringLiteral("ショートカットがシンボリックリンクなので書き換えません: ") + path);
        case platform::ItemKind::RegularFile:
            break;
        default:
            throw AppError(QStringLiteral("ショートカットを読めません: ") + path);
    }
    // Both sides are resolved, so a link on the way to either folder does not upset the
    // comparison.
    if (!shortcut_files::liesWithin(folder, platform::resolvedPath(favorites)))
        throw AppError(QStringLiteral("ショートカットがお気に入りフォルダの外にあるので書き換えません: ") + path);
    if (!platform::modeAllowsWriting(resolved))
        throw AppError(QStringLiteral("ショートカットが読み取り専用なので書き換えません: ") + path);
    return resolved;
}

}  // namespace

AddressEdit buildAddressEdit(const TSM& store, int entry, const QString& newAddress, const QString& favorites)
{
    const QString path = store.field(entry, field::FilePath);
    const std::optional<QString> address = shortcutAddress(newAddress);
    if (!address)
        throw AppError(QStringLiteral("http か https のアドレスではありません: ") + newAddress);
    const QString file = rewritablePath(path, favorites);
    QByteArray bytes;
    // One byte past the limit is asked for: a file of 65536 bytes passes, while one of 65537 is
    // seen to be too large instead of being rewritten from its head alone.
    if (!platform::readFileHead(file, kShortcutHeadBytes + 1, bytes) || bytes.size() > kShortcutHeadBytes)
        throw AppError(QStringLiteral("ショートカットを読めません: ") + path);
    std::optional<QByteArray> changed = withShortcutAddress(bytes, store.field(entry, field::Url), address->toLatin1());
    if (!changed)
        throw AppError(QStringLiteral("ショートカットのアドレスを書き換えられません: ") + path);
    const EntryId id = store.idAt(entry);
    // The rewrite is refused when the file no longer holds what was read
    // here, so that nothing written in between is lost.
    return {FileOperation::rewrite(path, std::move(bytes), std::move(*changed), id), {id, field::Url, *address}};
}
