// Marks, weekdays and colours of entries changed with their rows, and the
// rows' colours read once per change of their text.
#include "list/list_model.h"
#include "list/list_rows.h"
#include "marks/entry_marks.h"
#include "platform/app_error.h"
#include "store/tsm.h"
#include "support/gtest_qt_print.h"
#include "support/store_view.h"

#include <QItemSelection>
#include <gtest/gtest.h>

#include <functional>

namespace {

Entry entryOf(const QString& path, const QString& special = {}, const QString& excluded = {},
              const QString& colour = QStringLiteral("clWindow"))
{
    Entry e;
    e[field::Title] = QStringLiteral("t ") + path;
    e[field::FilePath] = path;
    e[field::Color] = colour;
    e[field::Special] = special;
    e[field::Excluded] = excluded;
    return e;
}

// Rows for every entry of the store, in store order.
void showAll(const TSM& store, ListModel& rows)
{
    std::vector<ListRow> list;
    for (int k = 0; k < store.entryCount(); ++k)
        list.push_back(ListRow{storeEntry(store, k), quint64(100 + k), store.idAt(k)});
    rows.setRows(std::move(list));
}

QStringList column(const ListModel& rows, int f)
{
    QStringList out;
    for (const ListRow& row : rows.rows())
        out << row.fields[f];
    return out;
}

QStringList entriesField(const TSM& store, int f)
{
    QStringList out;
    for (int k = 0; k < store.entryCount(); ++k)
        out << store.field(k, f);
    return out;
}

}  // namespace

// The entry's line decides: any text counts as a set mark, and only the
// asked field changes.
TEST(ToggleMarkOfEntry, SwitchesTheEntrysLine)
{
    struct Case {
        const char* what;
        int markField;
        QString before;
        QString after;
    };
    const Case cases[] = {
        {"special set", field::Special, QString(), QStringLiteral("*")},
        {"special cleared", field::Special, QStringLiteral("*"), QString()},
        {"excluded set", field::Excluded, QString(), QStringLiteral("*")},
        {"excluded cleared", field::Excluded, QStringLiteral("*"), QString()},
        {"another text counts as set", field::Special, QStringLiteral("x"), QString()},
        {"a space counts as set", field::Excluded, QStringLiteral(" "), QString()},
    };
    for (const Case& c : cases) {
        TSM store;
        Entry e = entryOf(QStringLiteral("/f/a.url"));
        e[c.markField] = c.before;
        store.appendEntry(e);
        const int other = c.markField == field::Special ? field::Excluded : field::Special;
        const QString otherBefore = store.field(0, other);

        EXPECT_EQ(toggleMarkOfEntry(store, 0, c.markField, markOn()), c.after) << c.what;
        EXPECT_EQ(store.field(0, c.markField), c.after) << c.what;
        EXPECT_EQ(store.field(0, other), otherBefore) << c.what;
    }
}

namespace {

// The steps of the three commands that change rows.
using Step = std::function<QString(TSM&, int entry)>;
const std::pair<const char*, Step> kSteps[] = {
    {"mark", [](TSM& s, int k) { return toggleMarkOfEntry(s, k, field::Special, markOn()); }},
    {"weekday", [](TSM& s, int k) { return setFieldOfEntry(s, k, field::Weekday, QStringLiteral("火")); }},
    {"colour", [](TSM& s, int k) { return setFieldOfEntry(s, k, field::Color, QStringLiteral("clRed")); }},
};
const int kStepFields[] = {field::Special, field::Weekday, field::Color};

void changeAllRows(TSM& store, ListModel& rows, int f, const Step& step)
{
    std::vector<int> all(size_t(rows.rowCount()));
    for (int r = 0; r < rows.rowCount(); ++r)
        all[size_t(r)] = r;
    changeRows(store, rows, all, f, [&](int k) { return step(store, k); });
}

}  // namespace

// A row whose path no entry holds leaves the store alone and shows the
// empty text, whatever the step would have written.
TEST(ChangeRows, RowWithoutEntryChangesNothing)
{
    for (size_t i = 0; i < std::size(kSteps); ++i) {
        const auto& [what, step] = kSteps[i];
        TSM store;
        store.appendEntry(entryOf(QStringLiteral("/f/a.url")));
        ListModel rows;
        rows.setRows({ListRow{entryOf(QStringLiteral("/f/gone.url"), QStringLiteral("*")), 1}});
        const QStringList before = storeLines(store);
        changeAllRows(store, rows, kStepFields[i], step);
        EXPECT_EQ(storeLines(store), before) << what;
        EXPECT_EQ(rows.row(0).fields[kStepFields[i]], QString()) << what;
    }
}

// Twins (the same path but for letter case): the first entry in store order
// is the one changed, from the row of either.
TEST(ChangeRows, TwinsChangeTheFirstEntry)
{
    for (size_t i = 0; i < std::size(kSteps); ++i) {
        const auto& [what, step] = kSteps[i];
        const int f = kStepFields[i];
        TSM store;
        store.appendEntry(entryOf(QStringLiteral("/f/Twin.url")));
        store.appendEntry(entryOf(QStringLiteral("/f/twin.URL"), QStringLiteral("*")));
        const Entry second = storeEntry(store, 1);
        ListModel rows;
        rows.setRows({ListRow{second, 1, store.idAt(1)}});
        changeAllRows(store, rows, f, step);
        EXPECT_EQ(storeEntry(store, 1), second) << what;
        EXPECT_NE(store.field(0, f), entryOf(QStringLiteral("/f/Twin.url"))[f]) << what;
        EXPECT_EQ(rows.row(0).fields[f], store.field(0, f)) << what;
    }
}

TEST(ChangeRows, WeekdayReplacesOrClears)
{
    TSM store;
    Entry e = entryOf(QStringLiteral("/f/a.url"));
    e[field::Weekday] = QStringLiteral("月");
    store.appendEntry(e);
    ListModel rows;
    rows.setRows({ListRow{entryOf(QStringLiteral("/F/A.url")), 1, store.idAt(0)}});
    for (const QString& weekday : {QStringLiteral("水"), QString()}) {
        changeRows(store, rows, {0}, field::Weekday,
                   [&](int k) { return setFieldOfEntry(store, k, field::Weekday, weekday); });
        EXPECT_EQ(store.field(0, field::Weekday), weekday);
        EXPECT_EQ(rows.row(0).fields[field::Weekday], weekday);
    }
}

// Rows made from the store share their entries' fields; after a change both
// show the same fields again, while a row elsewhere that also shared them
// keeps the fields it showed.
TEST(ChangeRows, RowsSharingTheirEntriesShowTheirNewFields)
{
    for (size_t i = 0; i < std::size(kSteps); ++i) {
        const auto& [what, step] = kSteps[i];
        TSM store;
        for (int k = 0; k < 4; ++k)
            store.appendEntry(entryOf(QStringLiteral("/f/%1.url").arg(k), k % 2 ? markOn() : QString()));
        const std::vector<int> all = {0, 1, 2, 3};
        ListModel rows;
        rows.setRows(rowsOf(store, all));
        const std::vector<ListRow> elsewhere = rowsOf(store, all);
        std::vector<Entry> before;
        for (int k = 0; k < 4; ++k)
            before.push_back(storeEntry(store, k));

        changeAllRows(store, rows, kStepFields[i], step);
        for (int k = 0; k < 4; ++k) {
            EXPECT_NE(storeEntry(store, k), before[size_t(k)]) << what << " entry " << k;
            EXPECT_EQ(rows.row(k).fields.fields(), storeEntry(store, k)) << what << " row " << k;
            EXPECT_TRUE(rows.row(k).fields.isSharedWith(store.shared(k))) << what << " row " << k;
            EXPECT_EQ(elsewhere[size_t(k)].fields.fields(), before[size_t(k)]) << what << " row " << k;
        }
    }
}

// Each selected row is switched on its own, top to bottom, from its entry's
// line; rows not given keep their text; one change notice for all.
TEST(ChangeRows, MixedSelectionSwitchesEachEntry)
{
    TSM store;
    store.appendEntry(entryOf(QStringLiteral("/f/0.url"), QStringLiteral("*")));
    store.appendEntry(entryOf(QStringLiteral("/f/1.url")));
    store.appendEntry(entryOf(QStringLiteral("/f/2.url"), QStringLiteral("*")));
    store.appendEntry(entryOf(QStringLiteral("/f/3.url")));
    store.appendEntry(entryOf(QStringLiteral("/f/4.url")));
    ListModel rows;
    showAll(store, rows);
    // Row 3 shows a mark its entry does not hold; row 4's entry is gone.
    rows.setField(3, field::Special, QStringLiteral("*"));
    store.removeEntries({4});
    rows.setField(4, field::Special, QStringLiteral("*"));

    int notices = 0;
    std::pair<int, int> span;
    QObject::connect(&rows, &QAbstractItemModel::dataChanged, [&](const QModelIndex& a, const QModelIndex& b) {
        ++notices;
        span = {a.row(), b.row()};
        EXPECT_EQ(a.column(), field::Special);
        EXPECT_EQ(b.column(), field::Special);
    });
    changeRows(store, rows, {0, 2, 3, 4}, field::Special,
               [&](int k) { return toggleMarkOfEntry(store, k, field::Special, markOn()); });

    EXPECT_EQ(entriesField(store, field::Special), (QStringList{QString(), QString(), QString(), QStringLiteral("*")}));
    EXPECT_EQ(column(rows, field::Special),
              (QStringList{QString(), QString(), QString(), QStringLiteral("*"), QString()}));
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(span, std::make_pair(0, 4));
}

// Both rows of twins selected: the first switches the first entry on, the
// second switches the same entry off again and shows that.
TEST(ChangeRows, TwinRowsBothSwitchTheFirstEntry)
{
    TSM store;
    store.appendEntry(entryOf(QStringLiteral("/f/Twin.url")));
    store.appendEntry(entryOf(QStringLiteral("/f/twin.url"), {}, QStringLiteral("*")));
    ListModel rows;
    showAll(store, rows);
    changeRows(store, rows, {0, 1}, field::Excluded,
               [&](int k) { return toggleMarkOfEntry(store, k, field::Excluded, markOn()); });
    EXPECT_EQ(column(rows, field::Excluded), (QStringList{QStringLiteral("*"), QString()}));
    EXPECT_EQ(entriesField(store, field::Excluded), (QStringList{QString(), QStringLiteral("*")}));
}

TEST(ColorOfText, ReadsOrRefuses)
{
    EXPECT_EQ(colorOfText(QStringLiteral("clwindow")), color::Window);
    EXPECT_EQ(colorOfText(QStringLiteral("$000000FF")), 0x000000FFu);
    EXPECT_EQ(colorOfText(QStringLiteral("255")), 0x000000FFu);
    for (const QString& bad : {QString(), QStringLiteral("bogus"), QStringLiteral("$"), QStringLiteral("clWindow ")})
        EXPECT_THROW(colorOfText(bad), AppError) << bad.toStdString();
}

TEST(RowsIn, AscendingEachOnce)
{
    ListModel rows;
    std::vector<ListRow> list(20);
    rows.setRows(std::move(list));
    QItemSelection selection;
    selection.append(QItemSelectionRange(rows.index(12, 0), rows.index(14, field::Count - 1)));
    selection.append(QItemSelectionRange(rows.index(3, 0), rows.index(3, field::Count - 1)));
    selection.append(QItemSelectionRange(rows.index(13, 2), rows.index(15, 4)));  // overlaps
    EXPECT_EQ(rowsIn(selection), (std::vector<int>{3, 12, 13, 14, 15}));
    EXPECT_TRUE(rowsIn(QItemSelection()).empty());
}

// The colour read from each row's text stays with its row through every
// change of the rows, and is what the background is asked for.
TEST(RowColours, FollowTheirRowsThroughEveryChange)
{
    const QStringList texts = {QStringLiteral("clRed"),
                               QStringLiteral("bogus"),
                               QStringLiteral("$00FF8000"),
                               QStringLiteral("clwindow"),
                               QString(),
                               QStringLiteral("clBtnFace"),
                               QStringLiteral("16711680"),
                               QStringLiteral("clNone")};
    const auto makeRows = [&](ListModel& rows) {
        std::vector<ListRow> list;
        for (int r = 0; r < int(texts.size()); ++r)
            list.push_back(ListRow{entryOf(QStringLiteral("/f/%1.url").arg(r), {}, {}, texts[r]), quint64(r)});
        rows.setRows(std::move(list));
    };
    const auto expectConsistent = [](const ListModel& rows, const char* what) {
        for (int r = 0; r < rows.rowCount(); ++r) {
            const QString& text = rows.row(r).fields[field::Color];
            EXPECT_EQ(rows.rowColor(r), TextToColor(text)) << what << " row " << r << " " << text.toStdString();
            const QVariant background = rows.data(rows.index(r, field::Spare), Qt::BackgroundRole);
            if (const std::optional<TColor> value = TextToColor(text)) {
                EXPECT_EQ(background.toUInt(), *value) << what << " row " << r;
            } else {
                EXPECT_FALSE(background.isValid()) << what << " row " << r;
            }
        }
    };
    using Change = std::function<void(ListModel&)>;
    std::vector<int> everyOther;
    for (int r = 0; r < 100; r += 2)
        everyOther.push_back(r);
    const std::pair<const char*, Change> changes[] = {
        {"filled", [](ListModel&) {}},
        {"one field", [](ListModel& m) { m.setField(1, field::Color, QStringLiteral("clLime")); }},
        {"one field to nothing", [](ListModel& m) { m.setField(0, field::Color, QStringLiteral("nope")); }},
        {"other field", [](ListModel& m) { m.setField(2, field::Title, QStringLiteral("clRed")); }},
        {"many rows",
         [](ListModel& m) {
             QStringList colours = {QStringLiteral("clBlue"), QStringLiteral("$1"), QString()};
             m.changeFieldOfRows({0, 4, 7}, field::Color,
                                 [&](SharedEntry& fields, EntryId) { fields.set(field::Color, colours.takeFirst()); });
         }},
        {"reordered",
         [](ListModel& m) {
             m.reorder({7, 6, 5, 4, 3, 2, 1, 0});
         }},
        {"rows removed one by one",
         [](ListModel& m) {
             m.removeRowsAt({1, 5});
         }},
        {"many rows removed at once",
         [&](ListModel& m) {
             // More runs than the model removes separately: one reset.
             std::vector<ListRow> list;
             for (int r = 0; r < 100; ++r)
                 list.push_back(
                     ListRow{entryOf(QStringLiteral("/f/%1.url").arg(r), {}, {}, texts[r % texts.size()]), quint64(r)});
             m.setRows(std::move(list));
             m.removeRowsAt(everyOther);
         }},
    };
    for (const auto& [what, change] : changes) {
        ListModel rows;
        rows.setBackground([](TColor value) { return QVariant(uint(value)); });
        makeRows(rows);
        change(rows);
        expectConsistent(rows, what);
    }

    ListModel plain;
    makeRows(plain);
    EXPECT_FALSE(plain.data(plain.index(0, 0), Qt::BackgroundRole).isValid()) << "no background without a painter";
}

// A colour change repaints the whole row (its background), another field
// only its cell.
TEST(RowColours, ColourChangeNoticesCoverWholeRows)
{
    ListModel rows;
    std::vector<ListRow> list(6);
    rows.setRows(std::move(list));
    std::vector<std::pair<QModelIndex, QModelIndex>> notices;
    QObject::connect(&rows, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& a, const QModelIndex& b) { notices.emplace_back(a, b); });

    rows.setField(2, field::Color, QStringLiteral("clRed"));
    rows.changeFieldOfRows({1, 4}, field::Color, [](SharedEntry& fields, EntryId) { fields.set(field::Color, QStringLiteral("clRed")); });
    rows.setField(3, field::Weekday, QStringLiteral("月"));
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[0].first, rows.index(2, 0));
    EXPECT_EQ(notices[0].second, rows.index(2, field::Count - 1));
    EXPECT_EQ(notices[1].first, rows.index(1, 0));
    EXPECT_EQ(notices[1].second, rows.index(4, field::Count - 1));
    EXPECT_EQ(notices[2].first, rows.index(3, field::Weekday));
    EXPECT_EQ(notices[2].second, rows.index(3, field::Weekday));
}
