// What one request's outcome writes into Updated and Excluded. Local time is
// JST (UTC+9, no daylight saving), set by the test program's main.
#include "web/fetch_texts.h"

#include "support/gtest_qt_print.h"

#include <gtest/gtest.h>

namespace {

// Takes wall-clock fields as UTC, so the cases below give the instant in UTC and the expected text
// nine hours later.
QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

struct DateCase {
    const char* name;
    QDateTime lastModified;
    const char* expected;  // "" for no usable date
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in
// failure messages instead of the object's raw bytes.
void PrintTo(const DateCase& c, std::ostream* os)
{
    *os << c.name;
}

class UpdatedText : public ::testing::TestWithParam<DateCase> {};

TEST_P(UpdatedText, IsLocalTimeWithAnUnpaddedHour)
{
    EXPECT_EQ(updatedText(GetParam().lastModified), QString::fromUtf8(GetParam().expected));
}

// Nine hours are added before formatting: 00:07 UTC becomes 09:07, written "9:07" with the minute
// still padded, and 15:00 UTC on 31 December is already midnight of the next year. The lower bound
// is judged on the local date: 15:00 UTC on 1899/12/30 is 1899/12/31 0:00 and usable, while one
// minute earlier is still the 30th locally and gives an empty text.
INSTANTIATE_TEST_SUITE_P(
    Dates, UpdatedText,
    ::testing::Values(DateCase{"MorningHourUnpadded", utc(2013, 4, 5, 0, 7), "2013/04/05 9:07"},
                      DateCase{"LocalMidnightOfNewYear", utc(2013, 12, 31, 15, 0), "2014/01/01 0:00"},
                      DateCase{"LastMinuteOfTheDay", utc(2013, 12, 31, 14, 59, 59), "2013/12/31 23:59"},
                      DateCase{"FirstUsableLocalDate", utc(1899, 12, 30, 15, 0), "1899/12/31 0:00"},
                      DateCase{"JustBeforeFirstUsableDate", utc(1899, 12, 30, 14, 59), ""},
                      DateCase{"Invalid", QDateTime(), ""}),
    [](const ::testing::TestParamInfo<DateCase>& info) { return std::string(info.param.name); });

// An empty optional stands for an answer that carried no date; the result is still a success.
HeadResult success(std::optional<QDateTime> lastModified)
{
    HeadResult r;
    r.kind = HeadResult::Success;
    r.status = 200;
    r.lastModified = lastModified;
    return r;
}

HeadResult statusFailure(const char* line, int status)
{
    HeadResult r;
    r.kind = HeadResult::StatusFailure;
    r.status = status;
    r.statusLine = QString::fromUtf8(line);
    return r;
}

struct OutcomeCase {
    const char* name;
    HeadResult result;
    const char* updated;
    bool failure;  // Excluded takes the error mark; a success empties it
    Lane lane;
};

void PrintTo(const OutcomeCase& c, std::ostream* os)
{
    *os << c.name;
}

class Outcome : public ::testing::TestWithParam<std::tuple<OutcomeCase, const char*>> {};

TEST_P(Outcome, GivesUpdatedAndExcluded)
{
    // Both names refer into the parameter tuple, which outlives the test body.
    const auto& [c, mark] = GetParam();
    const FetchTexts texts = fetchTexts(QStringLiteral("http://example.com/page"), c.result, QString::fromUtf8(mark));
    EXPECT_EQ(texts.updated, QString::fromUtf8(c.updated));
    // With the empty mark a failure expects an empty Excluded too, so those cases tell failure
    // from success by the Updated text and the lane.
    EXPECT_EQ(texts.excluded, c.failure ? QString::fromUtf8(mark) : QString());
    // The verdict comes with the texts, so no caller can leave it out.
    EXPECT_EQ(texts.verdict.lane, c.lane);
}

// Combine pairs the five outcomes with the two marks, giving ten tests. A date before the usable
// range must read the same as no date, and a default-built HeadResult must come out as the unknown
// error.
INSTANTIATE_TEST_SUITE_P(
    Table, Outcome,
    ::testing::Combine(::testing::Values(OutcomeCase{"SuccessWithDate", success(utc(2013, 4, 5, 0, 7)),
                                                     "2013/04/05 9:07", false, Lane::Alive},
                                         OutcomeCase{"SuccessWithoutDate", success(std::nullopt), "更新日時なし", false,
                                                     Lane::Alive},
                                         OutcomeCase{"SuccessWithDateBefore1899", success(utc(1800, 1, 1, 0, 0)),
                                                     "更新日時なし", false, Lane::Alive},
                                         OutcomeCase{"StatusFailure", statusFailure("HTTP/1.1 404 Not Found", 404),
                                                     "HTTP/1.1 404 Not Found", true, Lane::Gone},
                                         OutcomeCase{"OtherFailure", HeadResult{}, "原因不明のｴﾗｰ", true, Lane::Other}),
                       ::testing::Values("*", "")),
    [](const ::testing::TestParamInfo<std::tuple<OutcomeCase, const char*>>& info) {
        // Test names may hold only letters, digits and underscores, so the mark is spelled out;
        // the suffix also keeps the two runs of one outcome apart.
        return std::string(std::get<0>(info.param).name) +
               (std::string(std::get<1>(info.param)).empty() ? "_MarkEmpty" : "_MarkStar");
    });

}  // namespace
