#pragma once
// Asking a web archive (a CDX server) for the last copy of a page: the
// settings that name the server, the question's address, and what its answer
// says, so that a dead favorite can be offered its archived copy.
#include <QByteArrayView>
#include <QString>

#include <optional>

class IniFile;

inline const QString kDefaultCdxEndpoint = QStringLiteral("https://web.archive.org/cdx/search/cdx");
inline const QString kDefaultCopyPattern = QStringLiteral("https://web.archive.org/web/{timestamp}/{original}");

struct ArchiveSettings {
    QString cdx = kDefaultCdxEndpoint;   // the CDX server's search address
    QString copy = kDefaultCopyPattern;  // a copy's address from {timestamp} and {original}
};

// Section ARCHIVE of the settings file, keys CDX and COPY; an empty or
// missing value keeps the default.
ArchiveSettings archiveSettingsOf(const IniFile& ini);

// The question for the last copy of address that answered 200, taken at or
// before upTo (seconds since the epoch) when given, else the latest.
QString cdxQueryAddress(const QString& endpoint, const QString& address, std::optional<qint64> upTo);

struct ArchiveAnswer {
    enum Kind {
        Found,    // copy and copyTime hold the copy
        None,     // the archive has no usable copy; reason says why
        Failed,   // no answer to go by (a server fault, a time-out): nothing is recorded
        Offline,  // no answer at all: the network or the server is not there
    };
    Kind kind = Failed;
    QString copy;
    qint64 copyTime = 0;  // seconds since the epoch, UTC
    QString reason;       // for None and Failed
};

// What a CDX answer's body (JSON rows of timestamp, original, status code,
// the first row the header) offers: the last row with status 200 taken at or
// before upTo, its address made from the copy pattern. A body that is not
// such JSON, a row whose time is unreadable, and a copy that is not an
// http(s) address give None with the reason; an empty answer is no copy.
ArchiveAnswer archiveAnswerOf(QByteArrayView body, const QString& copyPattern, std::optional<qint64> upTo);

// A CDX timestamp (yyyyMMddhhmmss, UTC) as seconds since the epoch, and back.
std::optional<qint64> cdxTimeOf(QStringView timestamp);
QString cdxTimestamp(qint64 seconds);
