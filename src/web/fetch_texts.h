#pragma once
// What one check writes into its row and entry, and which rows are checked:
// the rules the window's fetch-all and the command line share.
#include "web/head_client.h"
#include "web/link_verdict.h"

#include <QDateTime>
#include <QString>

// Updated text of every failure without a status line.
inline const QString kUnknownFetchError = QStringLiteral("原因不明のｴﾗｰ");
// Updated text of a live site that sent no usable Last-Modified: most pages
// made by programs send none, and such a site is not failing.
inline const QString kNoDateText = QStringLiteral("更新日時なし");

struct FetchTexts {
    QString updated;   // new Updated
    QString excluded;  // new Excluded
    Verdict verdict;   // what the answer says of the site, for the link history
};

// Whether a check asks the site of an entry with this Excluded text: every
// one but an entry holding the excluded mark. Any other text (a hand-edited
// file) is asked, and the progress totals count by this rule too.
bool isFetched(const QString& excluded);

// The texts and the verdict for one outcome of a request for `asked`.
// errorMark becomes Excluded on failure ("*" when failing sites are to be
// excluded from later runs, else empty); a success, dated or not, always
// empties Excluded.
FetchTexts fetchTexts(const QString& asked, const HeadResult& result, const QString& errorMark);

// Last-Modified as written into Updated: local time, "yyyy/mm/dd h:nn" with
// the hour unpadded ("2013/04/05 9:07"). Empty for a date-time before
// 1899-12-31 00:00 local time, which counts as no date at all.
QString updatedText(const QDateTime& lastModifiedUtc);
