#pragma once
// What one HEAD request writes into its row and entry.
#include "web/head_client.h"
#include "web/link_verdict.h"

#include <QDateTime>
#include <QString>

// Updated text of every failure without a status line, and of a success
// without a usable Last-Modified.
inline const QString kUnknownFetchError = QStringLiteral("原因不明のｴﾗｰ");

struct FetchTexts {
    QString updated;   // new Updated
    QString excluded;  // new Excluded
    Verdict verdict;   // what the answer says of the site, for the link history
};

// The texts for one outcome. errorMark becomes Excluded on failure ("*" when
// failing sites are to be excluded from later runs, else empty); a success
// always empties Excluded.
FetchTexts fetchTexts(const HeadResult& result, const QString& errorMark);

// Last-Modified as written into Updated: local time, "yyyy/mm/dd h:nn" with
// the hour unpadded ("2013/04/05 9:07"). Empty for a date-time before
// 1899-12-31 00:00 local time, which counts as no date at all.
QString updatedText(const QDateTime& lastModifiedUtc);
