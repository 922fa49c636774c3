#include "web/fetch_texts.h"

QString updatedText(const QDateTime& lastModifiedUtc)
{
    const QDateTime local = lastModifiedUtc.toLocalTime();
    // Anything earlier reads as the zero date-time of the old format.
    if (!local.isValid() || local.date() < QDate(1899, 12, 31))
        return {};
    return local.toString(QStringLiteral("yyyy/MM/dd H:mm"));
}

FetchTexts fetchTexts(const HeadResult& result, const QString& errorMark)
{
    switch (result.kind) {
        case HeadResult::Success: {
            const QString date = result.lastModified ? updatedText(*result.lastModified) : QString();
            if (date.isEmpty())
                return {kUnknownFetchError, errorMark, {}};
            return {date, QString(), {}};
        }
        case HeadResult::StatusFailure:
            return {result.statusLine, errorMark, {}};
        case HeadResult::OtherFailure:
            break;
    }
    return {kUnknownFetchError, errorMark, {}};
}
