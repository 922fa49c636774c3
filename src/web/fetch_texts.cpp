#include "web/fetch_texts.h"

#include "store/entry_mark.h"

#include <ctime>

QString updatedText(const QDateTime& lastModifiedUtc)
{
    if (!lastModifiedUtc.isValid())
        return {};
    // localtime_r rather than QDateTime::toLocalTime(), which reads the
    // system's zone file again at every call: a worker makes this text for
    // every row, between the answer and handing it over.
    const time_t seconds = time_t(lastModifiedUtc.toSecsSinceEpoch());
    tm local{};
    if (!localtime_r(&seconds, &local))
        return {};
    const QDate date(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    // Anything earlier reads as the zero date-time of the old format.
    if (date < QDate(1899, 12, 31))
        return {};
    return QString::asprintf("%04d/%02d/%02d %d:%02d", date.year(), date.month(), date.day(), local.tm_hour,
                             local.tm_min);
}

bool isFetched(const QString& excluded)
{
    return excluded != markOn();
}

FetchTexts fetchTexts(const QString& asked, const HeadResult& result, const QString& errorMark)
{
    FetchTexts texts;
    texts.verdict = verdictOf(asked, result);
    switch (result.kind) {
        case HeadResult::Success: {
            const QString date = result.lastModified ? updatedText(*result.lastModified) : QString();
            texts.updated = date.isEmpty() ? kNoDateText : date;
            return texts;
        }
        case HeadResult::StatusFailure:
            texts.updated = result.statusLine;
            break;
        case HeadResult::OtherFailure:
            texts.updated = kUnknownFetchError;
            break;
    }
    texts.excluded = errorMark;
    return texts;
}
