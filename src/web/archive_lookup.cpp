/*
 * Builds the question to a CDX server and reads its answer, with no network access of its own.
 * Settings supply the endpoint and the copy pattern; cdxQueryAddress() makes the query from the
 * first, and archiveAnswerOf() fills the second from a matching row. The two time functions
 * translate between CDX timestamps and epoch seconds, so the same time limit serves in the query
 * and in the check of the answer.
 */
#include "web/archive_lookup.h"

#include "store/ini_file.h"
#include "web/web_address.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QUrl>

#include <algorithm>

namespace {

// A copy's address holds neither line ends nor tabs nor spaces: such a
// pattern or original would write a broken address.
bool isCleanAddress(const QString& address)
{
    for (const QChar c : address)
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return false;
    return true;
}

ArchiveAnswer none(const QString& reason)
{
    return {ArchiveAnswer::None, {}, 0, reason};
}

}  // namespace

ArchiveSettings archiveSettingsOf(const IniFile& ini)
{
    // Starts from the built-in defaults. Values are trimmed first, so one made only of spaces
    // keeps the default too.
    ArchiveSettings settings;
    const QString cdx = ini.readString(QStringLiteral("ARCHIVE"), QStringLiteral("CDX"), QString()).trimmed();
    const QString copy = ini.readString(QStringLiteral("ARCHIVE"), QStringLiteral("COPY"), QString()).trimmed();
    if (!cdx.isEmpty())
        settings.cdx = cdx;
    if (!copy.isEmpty())
        settings.copy = copy;
    return settings;
}

QString cdxQueryAddress(const QString& endpoint, const QString& address, std::optional<qint64> upTo)
{
    // The address goes in whole, its own '&', '?' and '#' escaped.
    QString query = endpoint + (endpoint.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?'));
    // Only '/' and ':' are exempted from escaping, so x=1&y=2 inside the page address becomes
    // x%3D1%26y%3D2 and cannot be read as parameters of the query.
    query += QStringLiteral("url=") + QString::fromLatin1(QUrl::toPercentEncoding(address, "/:"));
    query += QStringLiteral("&output=json&fl=timestamp,original,statuscode&filter=statuscode:200");
    if (upTo)
        query += QStringLiteral("&to=") + cdxTimestamp(*upTo);
    // A negative limit counts from the end, so -1 asks for the newest matching row alone.
    return query + QStringLiteral("&limit=-1");
}

std::optional<qint64> cdxTimeOf(QStringView timestamp)
{
    // isDigit() also accepts digits of other scripts, hence the extra test for ASCII.
    if (timestamp.size() != 14 ||
        !std::all_of(timestamp.begin(), timestamp.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; }))
        return std::nullopt;
    QDateTime time = QDateTime::fromString(timestamp.toString(), QStringLiteral("yyyyMMddHHmmss"));
    // The text was parsed as local time; this relabels the same digits as UTC without shifting
    // them. A month 13 ends as invalid below.
    time.setTimeSpec(Qt::UTC);
    if (!time.isValid())
        return std::nullopt;
    return time.toSecsSinceEpoch();
}

QString cdxTimestamp(qint64 seconds)
{
    // Second 0 gives 19700101000000, which cdxTimeOf() turns back into 0.
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(QStringLiteral("yyyyMMddHHmmss"));
}

ArchiveAnswer archiveAnswerOf(QByteArrayView body, const QString& copyPattern, std::optional<qint64> upTo)
{
    if (body.trimmed().isEmpty())
        return none(QStringLiteral("アーカイブに保存されていません"));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return none(QStringLiteral("アーカイブの応答を読めません"));
    const QJsonArray rows = document.array();
    // The header row first; then the rows oldest first. The last that
    // qualifies is the copy.
    for (qsizetype r = rows.size() - 1; r >= 1; --r) {
        // A row that is not an array becomes an empty one here and fails the size test below.
        const QJsonArray row = rows[r].toArray();
        // The status must be the string "200"; a JSON number 200 reads as an empty string and the
        // row is skipped.
        if (row.size() < 3 || !row[0].isString() || !row[1].isString() || row[2].toString() != QLatin1String("200"))
            continue;
        const QString timestamp = row[0].toString();
        const std::optional<qint64> time = cdxTimeOf(timestamp);
        if (!time)
            continue;
        // The server was given the same limit, but it is checked again here; a copy taken exactly
        // at upTo still counts.
        if (upTo && *time > *upTo)
            continue;
        const QString original = row[1].toString();
        // An unusable address in the newest qualifying row ends the search; older rows are not
        // tried.
        if (!isWebAddress(original) || !isCleanAddress(original))
            return none(QStringLiteral("保存されたページのアドレスが http(s) ではありません"));
        QString copy = copyPattern;
        // {original} is filled in last, so a page address that itself contains "{timestamp}" stays
        // unchanged.
        copy.replace(QStringLiteral("{timestamp}"), timestamp).replace(QStringLiteral("{original}"), original);
        // The pattern can come from the settings file, so the finished address is checked as well
        // as the original.
        if (!isWebAddress(copy) || !isCleanAddress(copy) || !QUrl(copy, QUrl::StrictMode).isValid())
            return none(QStringLiteral("保存されたページのアドレスが http(s) ではありません"));
        return {ArchiveAnswer::Found, copy, *time, {}};
    }
    // More than one row means the answer held rows besides the header, though none qualified, so
    // with a limit the reason names the time.
    if (rows.size() > 1 && upTo)
        return none(QStringLiteral("最後に正常だった時より前の保存がありません"));
    return none(QStringLiteral("アーカイブに保存されていません"));
}
