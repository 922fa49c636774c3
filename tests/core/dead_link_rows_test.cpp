// The rows of "リンク切れの一覧" follow the store: after each change they are
// what a list made afresh would show, in one notice of the model, and a
// change of nothing they show tells the view nothing.
#include "fetch/dead_links.h"
#include "list/list_rows.h"
#include "store/tsm.h"
#include "support/gtest_qt_print.h"
#include "support/test_files.h"

#include <QPersistentModelIndex>
#include <gtest/gtest.h>

#include <functional>
#include <numeric>

namespace {

// Drives a model that follows a store and a link history through store steps, then compares its
// cells with those of a second model filled from scratch. The fixture connects several model
// signals to one counter and builds five favorites with their check history. It then fills the
// rows, starts the following and sets the counter back to zero. The tests apply steps to the store
// alone, so what changes in the rows afterwards came through the following.
constexpr qint64 kDay = 24 * 3600;

QString site(const char* name)
{
    return QStringLiteral("https://example.jp/") + QLatin1String(name);
}

// What the dialog shows of each row, top to bottom.
QStringList shown(const DeadLinkModel& model)
{
    // Reads the text through index and data, as a view does, so two models compare equal only when
    // their cells match in the same order.
    QStringList rows;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < DeadLinkModel::ColumnCount; ++c)
            cells << model.index(r, c).data().toString();
        rows << cells.join(u'|');
    }
    return rows;
}

class DeadLinkRowsFollow : public ::testing::Test {
public:
    void SetUp() override
    {
        // One counter serves the four signals: a step that led to two of them would count 2 and
        // fail a case that expects 1.
        const auto count = [this] { ++notices; };
        QObject::connect(&model, &QAbstractItemModel::dataChanged, count);
        QObject::connect(&model, &QAbstractItemModel::layoutChanged, count);
        QObject::connect(&model, &QAbstractItemModel::modelReset, count);
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, count);
        prepare();
    }

    // A store of five favorites, their history, the dialog's rows following.
    void prepare()
    {
        // Runs again for each case, when the model still follows the store of the case before. It
        // is let go before both followed objects are assigned over.
        model.follow(nullptr, nullptr);
        store = TSM();
        history = LinkHistory();
        // Listed: dead (confirmed), suspect, moved, moved; alive is not.
        for (const char* name : {"alive", "dead", "suspect", "moved", "moved2"}) {
            Entry entry = makeEntry(QString::fromLatin1(name), QStringLiteral("/f/") + QLatin1String(name) + ".url");
            entry[field::Url] = site(name);
            store.appendEntry(entry);
        }
        // A row's state comes from these records: "dead" is gone in two checks two days apart,
        // "suspect" in only one. "elsewhere-dead" has two as well but no entry in the store, so it
        // gives no row until a case moves an entry to that address.
        history.record(site("alive"), {kDay, Lane::Alive, 200, {}, {}});
        history.record(site("dead"), {kDay, Lane::Gone, 404, {}, {}});
        history.record(site("dead"), {3 * kDay, Lane::Gone, 404, {}, {}});
        history.record(site("suspect"), {kDay, Lane::Gone, 404, {}, {}});
        history.record(site("moved"), {kDay, Lane::Moved, 301, site("new"), {}});
        history.record(site("moved2"), {kDay, Lane::Moved, 301, site("new2"), {}});
        history.record(site("elsewhere-dead"), {kDay, Lane::Gone, 410, {}, {}});
        history.record(site("elsewhere-dead"), {3 * kDay, Lane::Gone, 410, {}, {}});
        // The rows are filled first and followed afterwards. The counter is cleared last, so
        // notices from the filling are not charged to the step under test.
        model.setRows(deadLinkRows(listRows(), history));
        model.follow(&store, &history);
        notices = 0;
    }

    std::vector<ListRow> listRows() const
    {
        // Parentheses give the vector its length; iota then fills it with 0 to n - 1, so every
        // entry is offered in store order.
        std::vector<int> all(size_t(store.entryCount()));
        std::iota(all.begin(), all.end(), 0);
        return rowsOf(store, all);
    }

    // The rows a list made afresh from the store would show.
    QStringList afresh() const
    {
        // This model only gets rows and follows nothing, so it depends on the present store and
        // history alone.
        DeadLinkModel fresh;
        fresh.setRows(deadLinkRows(listRows(), history));
        return shown(fresh);
    }

    int rowOf(const char* title) const
    {
        for (int r = 0; r < model.rowCount(); ++r)
            if (model.row(r).title == QLatin1String(title))
                return r;
        return -1;
    }

    EntryId idOf(const char* title) const
    {
        // Steps name entries by id, which is looked up by title here because the store is rebuilt
        // for each case. Without a match the result is kNoEntry.
        for (int k = 0; k < store.entryCount(); ++k)
            if (store.field(k, field::Title) == QLatin1String(title))
                return store.idAt(k);
        return kNoEntry;
    }

    TSM store;
    LinkHistory history;
    // Declared after the store and the history it follows, so it is destroyed before them.
    DeadLinkModel model;
    int notices = 0;
};

TEST_F(DeadLinkRowsFollow, EachChangeShowsWhatAFreshListWouldInOneNotice)
{
    struct Case {
        const char* name;
        // A function rather than a finished step: the ids it needs exist only once prepare has
        // built the store for that case.
        std::function<StoreStep(DeadLinkRowsFollow&)> step;
        int notices;  // of the model
        int rows;     // left in it
    };
    // Each case starts from four listed rows: dead, suspect, moved and moved2.
    const Case cases[] = {
        {"a title",
         [](auto& t) {
             return StoreStep::setFields({{t.idOf("suspect"), field::Title, QStringLiteral("疑わしい")}});
         },
         1, 4},
        {"an address never checked",
         [](auto& t) {
             // The history has no record of the "new" address, only of "moved" leading to it, so
             // the row goes: 4 - 1 = 3.
             return StoreStep::setFields({{t.idOf("moved"), field::Url, site("new")}});
         },
         1, 3},
        {"two addresses, one to a confirmed dead one: it goes up",
         [](auto& t) {
             // Both edits are in one step and must give one notice. "moved2" takes an address with
             // two gone records and stays listed, while "dead" takes the alive address and leaves:
             // 4 - 1 = 3.
             return StoreStep::setFields(
                 {{t.idOf("moved2"), field::Url, site("elsewhere-dead")}, {t.idOf("dead"), field::Url, site("alive")}});
         },
         1, 3},
        {"an entry removed", [](auto& t) { return StoreStep::remove({t.idOf("suspect")}); }, 1, 3},
        {"an entry not listed removed", [](auto& t) { return StoreStep::remove({t.idOf("alive")}); }, 0, 4},
        {"what the list does not show",
         [](auto& t) {
             // Real changes to two listed entries, but in fields the rows do not show, so the
             // model must stay silent.
             return StoreStep::setFields({{t.idOf("dead"), field::Weekday, QStringLiteral("月")},
                                          {t.idOf("moved"), field::Color, QStringLiteral("clRed")}});
         },
         0, 4},
    };
    for (const Case& c : cases) {
        prepare();
        store.apply({c.step(*this)});
        EXPECT_EQ(notices, c.notices) << c.name;
        EXPECT_EQ(model.rowCount(), c.rows) << c.name;
        EXPECT_EQ(shown(model), afresh()) << c.name;
    }
}

// A row that stays keeps its place in the view's selection when others go
// or move.
TEST_F(DeadLinkRowsFollow, TheSelectionFollowsTheRowsThatStay)
{
    // Persistent indexes stand in for the view's selection. A model reset would invalidate them,
    // so the rows have to be moved and removed in a way that keeps them.
    const QPersistentModelIndex suspect = model.index(rowOf("suspect"), DeadLinkModel::Title);
    const QPersistentModelIndex moved = model.index(rowOf("moved"), DeadLinkModel::Address);
    // Two steps in one apply: one row changes its place and another goes, while the two indexes
    // held belong to neither.
    store.apply({StoreStep::setFields({{idOf("moved2"), field::Url, site("elsewhere-dead")}}),
                 StoreStep::remove({idOf("dead")})});
    ASSERT_TRUE(suspect.isValid());
    EXPECT_EQ(suspect.data().toString(), QStringLiteral("suspect"));
    EXPECT_EQ(moved.data().toString(), site("moved"));
    EXPECT_EQ(shown(model), afresh());
}

TEST_F(DeadLinkRowsFollow, AModelThatStoppedFollowingHearsNothing)
{
    // Two null pointers end the following. The rows already there stay, so the count is still 4
    // after the entry of one of them is removed.
    model.follow(nullptr, nullptr);
    store.apply({StoreStep::remove({idOf("dead")})});
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(model.rowCount(), 4);
}

}  // namespace
