#include "store/shared_entry.h"

#include <gtest/gtest.h>

#include "support/gtest_qt_print.h"

namespace {

Entry numbered(unsigned present)
{
    Entry e;
    for (int f = 0; f < field::Count; ++f)
        if (present & (1u << f))
            e[size_t(f)] = QStringLiteral("field %1").arg(f);
    return e;
}

// Every mix of empty and non-empty fields reads back field by field.
TEST(SharedEntryTest, EveryMixOfEmptyFieldsReadsBack)
{
    for (unsigned present = 0; present < (1u << field::Count); ++present) {
        const Entry e = numbered(present);
        const SharedEntry shared(e);
        for (int f = 0; f < field::Count; ++f)
            ASSERT_EQ(shared[f], e[size_t(f)]) << "mask " << present << " field " << f;
        ASSERT_EQ(shared.fields(), e) << "mask " << present;
    }
    EXPECT_EQ(SharedEntry()[field::Title], QString());
}

// A change reaches only the holder it was made on, whether that holder
// shares its fields or not, and whether the field appears, changes or goes.
TEST(SharedEntryTest, AChangeStaysWithItsHolder)
{
    struct Case {
        const char* what;
        unsigned present;
        int f;
        QString text;
    };
    const Case cases[] = {
        {"present field changed", 0b111, field::Url, QStringLiteral("https://new.example/")},
        {"empty field filled", 0b011, field::Weekday, QStringLiteral("月")},
        {"present field emptied", 0b111, field::FilePath, QString()},
        {"last field emptied", 0b1, field::Title, QString()},
        {"empty entry filled", 0, field::Spare, QStringLiteral("x")},
    };
    for (const Case& c : cases) {
        const Entry original = numbered(c.present);
        Entry expected = original;
        expected[size_t(c.f)] = c.text;

        SharedEntry alone(original);
        alone.set(c.f, c.text);
        EXPECT_EQ(alone.fields(), expected) << c.what;

        SharedEntry first(original);
        SharedEntry second = first;
        second.set(c.f, c.text);
        EXPECT_EQ(second.fields(), expected) << c.what;
        EXPECT_EQ(first.fields(), original) << c.what;
        first.set(c.f, first[c.f]);  // the field set to itself
        EXPECT_EQ(first.fields(), original) << c.what;
    }
}

}  // namespace
