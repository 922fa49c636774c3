// The list's rows following the store: each applied change reaches the
// rows of the entries it changed or removed in one notice of the model,
// checked by Qt's model tester throughout.
#include "list/list_model.h"
#include "store/tsm.h"
#include "support/model_checks.h"
#include "support/test_files.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

QString titleOf(int i)
{
    return QStringLiteral("題") + QString::number(i);
}

// A store of `count` entries, each with its own file.
void fill(TSM& store, int count)
{
    for (int i = 0; i < count; ++i)
        store.appendEntry(makeEntry(titleOf(i), QStringLiteral("/f/") + QString::number(i) + QStringLiteral(".url")));
}

}  // namespace

class ListFollowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TSM> store;
    std::unique_ptr<ListModel> model;

    // The model shows these entries, in this order, and follows the store.
    void show(const std::vector<int>& entries)
    {
        model = std::make_unique<ListModel>();
        watchModel(model.get());
        model->setRows(rowsOf(*store, entries));
        model->follow(store.get());
    }
    QString shown(int r, int f) const { return model->data(model->index(r, f), Qt::DisplayRole).toString(); }
    QStringList shownTitles() const
    {
        QStringList titles;
        for (int r = 0; r < model->rowCount(); ++r)
            titles << shown(r, field::Title);
        return titles;
    }

private slots:
    void init()
    {
        store = std::make_unique<TSM>();
        fill(*store, 6);
    }
    void cleanup()
    {
        model.reset();
        store.reset();
    }

    // Rows of changed entries show their new fields, sharing them with the
    // store again; the other rows stay; one notice covers the rows and the
    // columns changed.
    void changedRowsShowTheNewFieldsInOneNotice()
    {
        show({5, 3, 1, 0});
        QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
        store->apply({StoreStep::setFields({{store->idAt(1), field::Title, u"一"_qs},
                                            {store->idAt(5), field::Special, u"*"_qs},
                                            {store->idAt(2), field::Title, u"見えない"_qs}})});
        QCOMPARE(shownTitles(), (QStringList{titleOf(5), titleOf(3), u"一"_qs, titleOf(0)}));
        QCOMPARE(shown(0, field::Special), u"*"_qs);
        QVERIFY(model->row(2).fields.isSharedWith(store->shared(1)));
        QCOMPARE(changed.count(), 1);
        const QModelIndex top = changed[0][0].value<QModelIndex>();
        const QModelIndex bottom = changed[0][1].value<QModelIndex>();
        QCOMPARE(top.row(), 0);
        QCOMPARE(bottom.row(), 2);
        QCOMPARE(top.column(), int(field::Title));
        QCOMPARE(bottom.column(), int(field::Special));
    }

    // A colour reaches the row's background: the whole row repaints.
    void colourRepaintsWholeRows()
    {
        show({0, 1, 2});
        QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
        store->apply({StoreStep::setFields({{store->idAt(1), field::Color, u"$0000FF"_qs}})});
        QCOMPARE(shown(1, field::Color), u"$0000FF"_qs);
        QVERIFY(model->rowColor(1).has_value());
        QVERIFY(model->rowColor(1) != model->rowColor(0));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed[0][0].value<QModelIndex>().column(), 0);
        QCOMPARE(changed[0][1].value<QModelIndex>().column(), field::Count - 1);
    }

    // Rows of removed entries go, the rest keep their order and identity;
    // an entry changed and removed in one change just goes.
    void removedRowsGo()
    {
        show({4, 0, 2, 3, 1});
        const quint64 kept = model->row(1).id;
        store->apply({StoreStep::setFields({{store->idAt(3), field::Title, u"消える"_qs}}),
                      StoreStep::remove({store->idAt(3), store->idAt(4), store->idAt(5)})});
        QCOMPARE(shownTitles(), (QStringList{titleOf(0), titleOf(2), titleOf(1)}));
        QCOMPARE(model->row(0).id, kept);
        QCOMPARE(model->findRow(kept), 0);
        // Later notices still find the rows that stayed.
        store->apply({StoreStep::setFields({{store->idAt(1), field::Title, u"後"_qs}})});
        QCOMPARE(shownTitles(), (QStringList{titleOf(0), titleOf(2), u"後"_qs}));
    }

    // A change of many rows is one notice of the model, and a removal of
    // many scattered rows one reset, however many rows.
    void manyRowsAreOneNotice()
    {
        store = std::make_unique<TSM>();
        fill(*store, 3000);
        std::vector<int> all;
        for (int k = 2999; k >= 0; --k)
            all.push_back(k);
        show(all);
        QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
        QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
        QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
        std::vector<FieldEdit> marks;
        std::vector<EntryId> gone;
        for (int k = 0; k < 3000; k += 3) {
            marks.push_back({store->idAt(k), field::Special, u"*"_qs});
            gone.push_back(store->idAt(k + 1));
        }
        store->apply({StoreStep::setFields(marks)});
        QCOMPARE(changed.count(), 1);
        store->apply({StoreStep::remove(gone)});
        QCOMPARE(reset.count() + removed.count(), 1);
        QCOMPARE(model->rowCount(), 2000);
        for (int r = 0; r < model->rowCount(); ++r) {
            const int k = store->positionOf(model->row(r).entryId);
            QVERIFY(k >= 0);
            QCOMPARE(shown(r, field::Special), store->field(k, field::Special));
        }
    }

    // Entries whose FilePaths are equal but for letter case are one file,
    // acted on through the first: the other twin's row shows what was done
    // to the first, as the rows always did.
    void caseTwinsShowWhatWasDoneToTheFirst()
    {
        store->appendEntry(makeEntry(u"大"_qs, u"/f/Twin.url"_qs));
        store->appendEntry(makeEntry(u"小"_qs, u"/F/twin.URL"_qs));
        show({7, 0, 6});
        const int first = store->entryActedOn(store->idAt(7));
        QCOMPARE(first, 6);
        QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
        store->apply({StoreStep::setFields(
            {{store->idAt(first), field::Special, u"*"_qs}, {store->idAt(0), field::Title, u"別"_qs}})});
        QCOMPARE(shown(0, field::Special), u"*"_qs);
        QCOMPARE(shown(2, field::Special), u"*"_qs);
        QCOMPARE(shown(1, field::Special), QString());
        QCOMPARE(shown(1, field::Title), u"別"_qs);
        // The twin's row keeps its own other fields, even those the change
        // set in another entry.
        QCOMPARE(shown(0, field::Title), u"小"_qs);
        QCOMPARE(shown(2, field::Title), u"大"_qs);
        QCOMPARE(changed.count(), 1);
    }

    // A model that stops following, or goes, hears no more.
    void stoppedOrGoneModelHearsNothing()
    {
        show({0, 1});
        model->follow(nullptr);
        store->apply({StoreStep::setFields({{store->idAt(0), field::Title, u"一"_qs}})});
        QCOMPARE(shown(0, field::Title), titleOf(0));
        model->follow(store.get());
        model.reset();
        store->apply({StoreStep::setFields({{store->idAt(1), field::Title, u"二"_qs}})});
        QCOMPARE(store->field(1, field::Title), u"二"_qs);
    }
};

QTEST_MAIN(ListFollowTest)
#include "list_follow_test.moc"
