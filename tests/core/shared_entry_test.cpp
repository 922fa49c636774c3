#include "store/shared_entry.h"

#include <gtest/gtest.h>

#include <algorithm>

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

// Writes text into out as EntryChunks::text asks, returning its length.
auto writer(const QString& text)
{
    return [text](char16_t* out) {
        std::copy(text.utf16(), text.utf16() + text.size(), out);
        return text.size();
    };
}

// Entries a loader makes in chunks, over several chunks and with a text too
// long for one: they read back, and texts taken from them outlive the
// entries and the chunks, stay unchanged while the entry holds them, and
// can be changed once they are the last holders of their memory.
TEST(EntryChunksTest, EntriesAndTextsOutliveTheirChunks)
{
    const auto textOf = [](int k, int f) {
        return k == 7 && f == field::Url ? QString(2000, u'u')
                                         : QStringLiteral("エントリ %1 の欄 %2").arg(k).arg(f);
    };
    constexpr int kEntries = 20'000;
    constexpr unsigned kPresent = 1u << field::Title | 1u << field::Url | 1u << field::Folder;
    std::vector<SharedEntry> entries;
    QStringList taken;
    {
        EntryChunks chunks;
        for (int k = 0; k < kEntries; ++k) {
            entries.push_back(SharedEntry::withRoomFor(kPresent, chunks));
            for (int f : {field::Title, field::Url, field::Folder})
                entries.back().fill(f, chunks.text(textOf(k, f).size(), writer(textOf(k, f))));
        }
    }
    for (int k = 0; k < kEntries; ++k) {
        for (int f = 0; f < field::Count; ++f)
            ASSERT_EQ(entries[size_t(k)][f], (kPresent & (1u << f)) ? textOf(k, f) : QString()) << k << " " << f;
        if (k % 1000 == 7)
            taken << entries[size_t(k)][field::Url];
    }

    QString edited = taken.front();
    edited.append(u"!");
    EXPECT_EQ(entries[7][field::Url], textOf(7, field::Url)) << "a change to a copy reached the entry";
    entries[9].set(field::Title, u"changed"_qs);
    EXPECT_EQ(entries[9][field::Title], u"changed"_qs);
    EXPECT_EQ(entries[9][field::Url], textOf(9, field::Url));

    entries.clear();
    for (int i = 0; i < taken.size(); ++i) {
        const int k = i * 1000 + 7;
        QString& text = taken[i];
        ASSERT_EQ(text, textOf(k, field::Url));
        text.prepend(u"<");
        text.append(QString(100, u'>'));
        text.remove(1, 3);
        EXPECT_EQ(text, u"<"_qs + textOf(k, field::Url).mid(3) + QString(100, u'>'));
    }
}

// Entries a store takes one by one are copied into its chunks: they read
// back as given, whatever their length or emptiness, and a change the
// caller makes afterwards to its own texts does not reach them.
TEST(EntryChunksTest, PlacedEntriesKeepTheirFields)
{
    const auto entryWith = [](int f, const QString& text) {
        Entry fields;
        fields[size_t(field::Title)] = u"題名"_qs;
        fields[size_t(f)] = text;
        return fields;
    };
    std::vector<Entry> given = {
        Entry{},
        entryWith(field::Spare, u"予備"_qs),
        entryWith(field::Url, QString(1024, u'a')),
        entryWith(field::Url, QString(1025, u'b')),
        entryWith(field::FilePath, u"C:/お気に入り/サイト.url"_qs),
    };
    const std::vector<Entry> expected = given;
    std::vector<SharedEntry> placed;
    {
        EntryChunks chunks;
        for (const Entry& fields : given)
            placed.push_back(SharedEntry::placedIn(fields, chunks));
    }
    for (Entry& fields : given)
        for (QString& text : fields)
            text.append(u'!');
    for (size_t k = 0; k < placed.size(); ++k)
        EXPECT_EQ(placed[k].fields(), expected[k]) << k;
}

}  // namespace
