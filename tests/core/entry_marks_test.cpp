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

// Checks the commands that switch marks and set weekdays or colours on store entries, and the way
// the list rows follow. changeRows finds the entry for each given row by path, ignoring letter
// case, and runs a step on that entry's index; the step changes the store and returns the new
// text, and the row then shows the result. The entry therefore decides, and what the row showed
// before does not count. The later tests cover reading colours from text, turning a selection into
// row numbers, and the colour the model keeps for each row.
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

// What the list shows in one field, top to bottom; entriesField gives the same view of the store,
// so a test can tell where the two differ.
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

namespace {

// What a mark command does: the rows' edits applied as one change (none
// without edits, as the window's applier does), which the rows, following
// the store, show.
void changeRows(TSM& store, const ListModel& rows, const std::vector<int>& positions, int f,
                const std::function<QString(const QString&)>& next)
{
    std::vector<FieldEdit> edits = editsOfRows(store, rows, positions, f, next);
    if (!edits.empty())
        store.apply({StoreStep::setFields(std::move(edits))});
}

const auto toggleSpecial = [](const QString& text) { return toggledMark(text, markOn()); };

// The three commands that change rows: how each changes a field's text.
using Next = std::function<QString(const QString&)>;
struct Step {
    const char* what;
    int field;
    Next next;
};
const Step kSteps[] = {
    {"mark", field::Special, toggleSpecial},
    {"weekday", field::Weekday, [](const QString&) { return QStringLiteral("火"); }},
    {"colour", field::Color, [](const QString&) { return QStringLiteral("clRed"); }},
};

void changeAllRows(TSM& store, const ListModel& rows, const Step& step)
{
    std::vector<int> all(size_t(rows.rowCount()));
    for (int r = 0; r < rows.rowCount(); ++r)
        all[size_t(r)] = r;
    changeRows(store, rows, all, step.field, step.next);
}

}  // namespace

// The entry's line decides: any text counts as a set mark, and only the
// asked field changes, in the entry and in its row.
TEST(ToggledMark, SwitchesTheEntrysLine)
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
        ListModel rows;
        rows.follow(&store);
        // The row shows the opposite: it is not asked.
        Entry shown = e;
        shown[c.markField] = c.after;
        rows.setRows({ListRow{shown, 1, store.idAt(0)}});
        const int other = c.markField == field::Special ? field::Excluded : field::Special;
        const QString otherBefore = store.field(0, other);

        changeRows(store, rows, {0}, c.markField, [](const QString& text) { return toggledMark(text, markOn()); });
        EXPECT_EQ(store.field(0, c.markField), c.after) << c.what;
        EXPECT_EQ(store.field(0, other), otherBefore) << c.what;
        EXPECT_EQ(rows.row(0).fields.fields(), storeEntry(store, 0)) << c.what;
    }
}

// A row whose entry is gone (left behind by a removal the rows did not
// follow) gives no edit: the store stays as it was and nothing is
// announced.
TEST(EditsOfRows, RowWithoutEntryChangesNothing)
{
    for (const Step& step : kSteps) {
        TSM store;
        store.appendEntry(entryOf(QStringLiteral("/f/a.url")));
        store.appendEntry(entryOf(QStringLiteral("/f/gone.url"), QStringLiteral("*")));
        ListModel rows;
        rows.setRows(
            {ListRow{storeEntry(store, 1), 1, store.idAt(1)}, ListRow{entryOf(QStringLiteral("/f/never.url")), 2}});
        rows.follow(&store);
        store.removeEntries({1});
        const QStringList before = storeLines(store);
        int notices = 0;
        store.listen([&](const StoreNotice&) { ++notices; });

        EXPECT_TRUE(editsOfRows(store, rows, {0, 1}, step.field, step.next).empty()) << step.what;
        changeAllRows(store, rows, step);
        EXPECT_EQ(storeLines(store), before) << step.what;
        EXPECT_EQ(notices, 0) << step.what;
    }
}

// Twins (the same path but for letter case): the first entry in store order
// is the one changed, from the row of either, and the row shows it.
TEST(EditsOfRows, TwinsChangeTheFirstEntry)
{
    for (const Step& step : kSteps) {
        TSM store;
        store.appendEntry(entryOf(QStringLiteral("/f/Twin.url")));
        store.appendEntry(entryOf(QStringLiteral("/f/twin.URL"), QStringLiteral("*")));
        const Entry second = storeEntry(store, 1);
        ListModel rows;
        rows.follow(&store);
        rows.setRows({ListRow{second, 1, store.idAt(1)}});
        changeAllRows(store, rows, step);
        EXPECT_EQ(storeEntry(store, 1), second) << step.what;
        EXPECT_NE(store.field(0, step.field), entryOf(QStringLiteral("/f/Twin.url"))[step.field]) << step.what;
        EXPECT_EQ(rows.row(0).fields[step.field], store.field(0, step.field)) << step.what;
    }
}

TEST(EditsOfRows, WeekdayReplacesOrClears)
{
    TSM store;
    Entry e = entryOf(QStringLiteral("/f/a.url"));
    e[field::Weekday] = QStringLiteral("月");
    store.appendEntry(e);
    ListModel rows;
    rows.follow(&store);
    rows.setRows({ListRow{entryOf(QStringLiteral("/F/A.url")), 1, store.idAt(0)}});
    for (const QString& weekday : {QStringLiteral("水"), QString()}) {
        changeRows(store, rows, {0}, field::Weekday, [&](const QString&) { return weekday; });
        EXPECT_EQ(store.field(0, field::Weekday), weekday);
        EXPECT_EQ(rows.row(0).fields[field::Weekday], weekday);
    }
}

// Rows made from the store share their entries' fields; after a change both
// show the same fields again, while a row elsewhere that also shared them
// keeps the fields it showed.
TEST(EditsOfRows, RowsSharingTheirEntriesShowTheirNewFields)
{
    for (const Step& step : kSteps) {
        TSM store;
        for (int k = 0; k < 4; ++k)
            store.appendEntry(entryOf(QStringLiteral("/f/%1.url").arg(k), k % 2 ? markOn() : QString()));
        const std::vector<int> all = {0, 1, 2, 3};
        ListModel rows;
        rows.follow(&store);
        rows.setRows(rowsOf(store, all));
        const std::vector<ListRow> elsewhere = rowsOf(store, all);
        std::vector<Entry> before;
        for (int k = 0; k < 4; ++k)
            before.push_back(storeEntry(store, k));

        changeAllRows(store, rows, step);
        for (int k = 0; k < 4; ++k) {
            EXPECT_NE(storeEntry(store, k), before[size_t(k)]) << step.what << " entry " << k;
            EXPECT_EQ(rows.row(k).fields.fields(), storeEntry(store, k)) << step.what << " row " << k;
            EXPECT_TRUE(rows.row(k).fields.isSharedWith(store.shared(k))) << step.what << " row " << k;
            EXPECT_EQ(elsewhere[size_t(k)].fields.fields(), before[size_t(k)]) << step.what << " row " << k;
        }
    }
}

// Each selected row is switched on its own, top to bottom, from its entry's
// line; rows not given keep their text; one store notice and one change
// notice of the rows for all.
TEST(EditsOfRows, MixedSelectionSwitchesEachEntry)
{
    TSM store;
    store.appendEntry(entryOf(QStringLiteral("/f/0.url"), QStringLiteral("*")));
    store.appendEntry(entryOf(QStringLiteral("/f/1.url")));
    store.appendEntry(entryOf(QStringLiteral("/f/2.url"), QStringLiteral("*")));
    store.appendEntry(entryOf(QStringLiteral("/f/3.url")));
    store.appendEntry(entryOf(QStringLiteral("/f/4.url")));
    ListModel rows;
    rows.follow(&store);
    // Row 3 shows a mark its entry does not hold; row 4's entry goes
    // without the rows hearing of it.
    std::vector<ListRow> list = rowsOf(store, {0, 1, 2, 3, 4});
    list[3].fields.set(field::Special, QStringLiteral("*"));
    list[4].fields.set(field::Special, QStringLiteral("*"));
    rows.setRows(std::move(list));
    store.removeEntries({4});

    int storeNotices = 0;
    store.listen([&](const StoreNotice&) { ++storeNotices; });
    int notices = 0;
    std::pair<int, int> span;
    QObject::connect(&rows, &QAbstractItemModel::dataChanged, [&](const QModelIndex& a, const QModelIndex& b) {
        ++notices;
        span = {a.row(), b.row()};
        EXPECT_EQ(a.column(), field::Special);
        EXPECT_EQ(b.column(), field::Special);
    });
    changeRows(store, rows, {0, 2, 3, 4}, field::Special, toggleSpecial);

    EXPECT_EQ(entriesField(store, field::Special), (QStringList{QString(), QString(), QString(), QStringLiteral("*")}));
    EXPECT_EQ(column(rows, field::Special),
              (QStringList{QString(), QString(), QString(), QStringLiteral("*"), QStringLiteral("*")}));
    EXPECT_EQ(storeNotices, 1);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(span, std::make_pair(0, 3));
}

// Both rows of twins selected: the first switches the first entry on, the
// second switches the same entry off again: one edit with the entry's last
// state, which both rows show.
TEST(EditsOfRows, TwinRowsBothSwitchTheFirstEntry)
{
    TSM store;
    store.appendEntry(entryOf(QStringLiteral("/f/Twin.url")));
    store.appendEntry(entryOf(QStringLiteral("/f/twin.url"), {}, QStringLiteral("*")));
    store.appendEntry(entryOf(QStringLiteral("/f/other.url")));
    ListModel rows;
    rows.follow(&store);
    showAll(store, rows);
    const auto toggle = [](const QString& text) { return toggledMark(text, markOn()); };
    const std::vector<FieldEdit> edits = editsOfRows(store, rows, {0, 1, 2}, field::Excluded, toggle);
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_EQ(edits[0].id, store.idAt(0));
    EXPECT_EQ(edits[0].text, QString());
    EXPECT_EQ(edits[1].id, store.idAt(2));
    EXPECT_EQ(edits[1].text, QStringLiteral("*"));

    changeRows(store, rows, {0, 1}, field::Excluded, toggle);
    EXPECT_EQ(column(rows, field::Excluded), (QStringList{QString(), QString(), QString()}));
    EXPECT_EQ(entriesField(store, field::Excluded), (QStringList{QString(), QStringLiteral("*"), QString()}));
}

// Which rows act on a twin changes with the entries' paths: a row whose
// entry became a twin shows what its first twin gets, one that is no longer
// a twin shows only its own entry.
TEST(EditsOfRows, TwinRowsFollowChangedPaths)
{
    TSM store;
    store.appendEntry(entryOf(QStringLiteral("/f/A.url")));
    store.appendEntry(entryOf(QStringLiteral("/f/a.url")));
    store.appendEntry(entryOf(QStringLiteral("/f/b.url")));
    ListModel rows;
    rows.follow(&store);
    showAll(store, rows);
    const auto rename = [&](int k, const char* path) {
        store.apply({StoreStep::setFields({{store.idAt(k), field::FilePath, QString::fromLatin1(path)}})});
    };

    const auto setWeekday = [&](int r, const char* day) {
        changeRows(store, rows, {r}, field::Weekday, [&](const QString&) { return QString::fromUtf8(day); });
    };

    setWeekday(1, "月");
    EXPECT_EQ(column(rows, field::Weekday), (QStringList{"月", "月", ""}));
    rename(1, "/f/c.url");
    rename(2, "/f/A.URL");
    setWeekday(0, "水");
    EXPECT_EQ(entriesField(store, field::Weekday), (QStringList{"水", "", ""}));
    EXPECT_EQ(column(rows, field::Weekday), (QStringList{"水", "", "水"}));
}

// Names are read in any letter case, "$" starts a hexadecimal value, and plain digits are decimal,
// so "255" equals "$000000FF". Text is not trimmed: "clWindow " with its trailing space throws
// just as an empty text does.
TEST(ColorOfText, ReadsOrRefuses)
{
    EXPECT_EQ(colorOfText(QStringLiteral("clwindow")), color::Window);
    EXPECT_EQ(colorOfText(QStringLiteral("$000000FF")), 0x000000FFu);
    EXPECT_EQ(colorOfText(QStringLiteral("255")), 0x000000FFu);
    for (const QString& bad : {QString(), QStringLiteral("bogus"), QStringLiteral("$"), QStringLiteral("clWindow ")})
        EXPECT_THROW(colorOfText(bad), AppError) << bad.toStdString();
}

// Ranges may be out of order, overlap or cover only some columns. Rows 12 to 14 and 13 to 15 share
// 13 and 14, which must appear once, and row 3 comes first although it was added later.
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

namespace {

// Edits of field f, one per entry (by position) and text.
std::vector<FieldEdit> editsOf(const TSM& store, int f, const std::vector<std::pair<int, QString>>& texts)
{
    std::vector<FieldEdit> edits;
    for (const auto& [k, text] : texts)
        edits.push_back({store.idAt(k), f, text});
    return edits;
}

}  // namespace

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
    const auto fill = [&](TSM& store, ListModel& rows, int count) {
        for (int k = 0; k < count; ++k)
            store.appendEntry(entryOf(QStringLiteral("/f/%1.url").arg(k), {}, {}, texts[k % texts.size()]));
        std::vector<int> all(static_cast<size_t>(count));
        for (int k = 0; k < count; ++k)
            all[size_t(k)] = k;
        rows.setRows(rowsOf(store, all));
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
    using Change = std::function<void(TSM&, ListModel&)>;
    struct Case {
        const char* what;
        int entries;
        Change change;
    };
    const int few = int(texts.size());
    const Case cases[] = {
        {"filled", few, [](TSM&, ListModel&) {}},
        {"one field", few,
         [](TSM& s, ListModel&) {
             s.apply({StoreStep::setFields(editsOf(s, field::Color, {{1, "clLime"}}))});
         }},
        {"one field to nothing", few,
         [](TSM& s, ListModel&) {
             s.apply({StoreStep::setFields(editsOf(s, field::Color, {{0, "nope"}}))});
         }},
        {"other field", few,
         [](TSM& s, ListModel&) {
             s.apply({StoreStep::setFields(editsOf(s, field::Title, {{2, "clRed"}}))});
         }},
        {"many rows", few,
         [](TSM& s, ListModel&) {
             s.apply({StoreStep::setFields(editsOf(s, field::Color, {{0, "clBlue"}, {4, "$1"}, {7, ""}}))});
         }},
        {"reordered", few,
         [](TSM&, ListModel& m) {
             m.reorder({7, 6, 5, 4, 3, 2, 1, 0});
         }},
        {"rows removed one by one", few,
         [](TSM& s, ListModel&) {
             s.apply({StoreStep::remove({s.idAt(1), s.idAt(5)})});
         }},
        // More runs than the model removes separately: one reset.
        {"many rows removed at once", 100,
         [](TSM& s, ListModel&) {
             std::vector<EntryId> everyOther;
             for (int k = 0; k < 100; k += 2)
                 everyOther.push_back(s.idAt(k));
             s.apply({StoreStep::remove(std::move(everyOther))});
         }},
    };
    for (const Case& c : cases) {
        TSM store;
        ListModel rows;
        rows.setBackground([](TColor value) { return QVariant(uint(value)); });
        rows.follow(&store);
        fill(store, rows, c.entries);
        c.change(store, rows);
        expectConsistent(rows, c.what);
    }

    TSM store;
    ListModel plain;
    fill(store, plain, few);
    EXPECT_FALSE(plain.data(plain.index(0, 0), Qt::BackgroundRole).isValid()) << "no background without a painter";
}

// A colour change repaints the whole rows (their background), another field
// only its cells.
TEST(RowColours, ColourChangeNoticesCoverWholeRows)
{
    TSM store;
    for (int k = 0; k < 6; ++k)
        store.appendEntry(entryOf(QStringLiteral("/f/%1.url").arg(k)));
    ListModel rows;
    rows.follow(&store);
    rows.setRows(rowsOf(store, {0, 1, 2, 3, 4, 5}));
    std::vector<std::pair<QModelIndex, QModelIndex>> notices;
    QObject::connect(&rows, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& a, const QModelIndex& b) { notices.emplace_back(a, b); });

    store.apply({StoreStep::setFields(editsOf(store, field::Color, {{2, "clRed"}}))});
    store.apply({StoreStep::setFields(editsOf(store, field::Color, {{4, "clRed"}, {1, "clRed"}}))});
    store.apply({StoreStep::setFields(editsOf(store, field::Weekday, {{3, "月"}, {5, "火"}}))});
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[0].first, rows.index(2, 0));
    EXPECT_EQ(notices[0].second, rows.index(2, field::Count - 1));
    EXPECT_EQ(notices[1].first, rows.index(1, 0));
    EXPECT_EQ(notices[1].second, rows.index(4, field::Count - 1));
    EXPECT_EQ(notices[2].first, rows.index(3, field::Weekday));
    EXPECT_EQ(notices[2].second, rows.index(5, field::Weekday));
}
