#include "web/shortcut_address.h"

#include "platform/app_error.h"
#include "platform/platform.h"
#include "store/text_file.h"
#include "web/shortcut_file.h"
#include "store/tsm.h"

#include <QUrl>

std::optional<QString> shortcutAddress(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    return QString::fromLatin1(url.toEncoded());
}

void changeEntryAddress(TSM& store, int entry, const QString& newAddress)
{
    const QString path = store.field(entry, field::FilePath);
    const std::optional<QString> address = shortcutAddress(newAddress);
    if (!address)
        throw AppError(QStringLiteral("http か https のアドレスではありません: ") + newAddress);
    QByteArray bytes;
    if (!platform::readFileHead(path, kShortcutHeadBytes + 1, bytes) || bytes.size() > kShortcutHeadBytes)
        throw AppError(QStringLiteral("ショートカットを読めません: ") + path);
    const std::optional<QByteArray> changed =
        withShortcutAddress(bytes, store.field(entry, field::Url), address->toLatin1());
    if (!changed)
        throw AppError(QStringLiteral("ショートカットのアドレスを書き換えられません: ") + path);
    writeFileBytes(path, *changed);
    store.setField(entry, field::Url, *address);
}
