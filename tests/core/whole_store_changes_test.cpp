// The imports and the restore as changes: the Favorites import inserts,
// the old data and a restored backup replace the store. Each is one change
// with one notice, and its reverse gives back the store it found: fields,
// order and ids.
#include "commands/change_applier.h"
#include "import/favorites_scan.h"
#include "migrate/old_data.h"
#include "store/data_file.h"
#include "support/gtest_qt_print.h"
#include "support/store_view.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <functional>

namespace {

struct Folder {
    QTemporaryDir dir;
    QString favorites = dir.filePath(QStringLiteral("Favorites"));
    QString dataPath = dir.filePath(QStringLiteral("mizuoidata.txt"));
    QDateTime now{QDate(2026, 12, 16), QTime(9, 15, 0)};
    DataFile data{dataPath, [this] { return now; }};

    void shortcut(const QString& relative, const QString& url)
    {
        const QString path = favorites + u'/' + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        writeBytes(path, ("[InternetShortcut]\r\nURL=" + url + "\r\n").toUtf8());
    }
};

// The store the change starts from: entries of the Favorites folder, a
// letter-case twin of a file there among them, marks and colours set.
QByteArray startingBytes(const Folder& folder)
{
    TSM store;
    store.appendEntry(
        makeEntry(QStringLiteral("一"), folder.favorites + QStringLiteral("/One.url"), QStringLiteral("月")));
    store.appendEntry(
        makeEntry(QStringLiteral("二"), folder.favorites + QStringLiteral("/sub/two.url"), {}, QStringLiteral("*")));
    store.appendEntry(makeEntry(QStringLiteral("三"), QStringLiteral("/elsewhere/three.url")));
    return dataFileBytes(store);
}

struct Case {
    const char* name;
    ChangeKind kind;
    // The change's steps, made from the store as loaded; what the store
    // must hold after it, as its lines.
    std::function<std::vector<StoreStep>(Folder&, const TSM&, QStringList& after)> make;
    bool inserts;  // else the store is replaced
};

const Case kCases[] = {
    {"Favorites import", ChangeKind::Import,
     [](Folder& f, const TSM& store, QStringList& after) {
         f.shortcut(QStringLiteral("one.url"), QStringLiteral("https://one.example/"));  // held, in another case
         f.shortcut(QStringLiteral("new.url"), QStringLiteral("https://new.example/"));
         f.shortcut(QStringLiteral("sub/Two.url"), QStringLiteral("https://two.example/"));  // held
         f.shortcut(QStringLiteral("sub/deep/three.url"), QStringLiteral("https://three.example/"));
         PlannedImport plan = planFavoritesImport(store, f.favorites, QStringLiteral("clAqua"));
         EXPECT_EQ(plan.counts.imported, 2);
         after = storeLines(store);
         for (const PlacedEntry& e : plan.step.placed)
             for (const QString& text : e.fields.fields())
                 after << text;
         return std::vector<StoreStep>{std::move(plan.step)};
     },
     true},
    {"old data", ChangeKind::Import,
     [](Folder&, const TSM&, QStringList& after) {
         OldData old;
         old.recordLength = 9;
         for (int i = 0; i < 2; ++i)
             old.lines << QStringLiteral("旧%1").arg(i) << QStringLiteral("/old/%1.url").arg(i) << u"http://old/"_qs
                       << u"*"_qs << u"2001/01/01 00:00"_qs << u"日"_qs << u"old"_qs << QString() << QString();
         const std::optional<ConvertedOldData> converted = convertOldData(old, QStringLiteral("clWindow"));
         EXPECT_TRUE(converted);
         if (!converted)
             return std::vector<StoreStep>{};
         after = converted->lines;
         return std::vector<StoreStep>{StoreStep::replace(convertedEntries(*converted))};
     },
     false},
    {"restore", ChangeKind::Restore,
     [](Folder& f, const TSM& store, QStringList& after) {
         // The version before this one, kept when the one in use was saved.
         TSM older;
         older.appendEntry(makeEntry(QStringLiteral("前"), QStringLiteral("/f/before.url")));
         const QByteArray inUse = readBytes(f.dataPath);
         f.data.saveBytes(dataFileBytes(older));
         f.now = f.now.addSecs(60);
         f.data.saveBytes(inUse);
         f.now = f.now.addSecs(60);
         const std::vector<Backup> kept = f.data.backups();
         EXPECT_EQ(kept.size(), 2u);
         std::vector<SharedEntry> entries = f.data.restore(kept.at(0), [&] { f.data.save(store); });
         EXPECT_EQ(readBytes(f.dataPath), dataFileBytes(older));
         after = storeLines(older);
         return std::vector<StoreStep>{StoreStep::replace(std::move(entries))};
     },
     false},
};

TEST(WholeStoreChanges, AppliedThenReversedGiveBackTheStoreWithItsIds)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        ASSERT_TRUE(QDir().mkpath(folder.favorites));
        const QByteArray bytes = startingBytes(folder);
        writeBytes(folder.dataPath, bytes);
        TSM store;
        folder.data.load(store);
        std::vector<EntryId> ids;
        for (int k = 0; k < store.entryCount(); ++k)
            ids.push_back(store.idAt(k));
        std::vector<StoreNotice> notices;
        store.listen([&](const StoreNotice& n) { notices.push_back(n); });
        ChangeApplier applier(store, folder.data, [&] { return folder.favorites; });

        QStringList after;
        std::vector<StoreStep> steps = c.make(folder, store, after);
        const AppliedChange applied = applier.apply({c.kind, {}, std::move(steps)});
        EXPECT_EQ(storeLines(store), after);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].replaced, !c.inserts);
        if (c.inserts) {
            ASSERT_EQ(notices[0].inserted.size(), size_t(store.entryCount()) - ids.size());
            for (size_t i = 0; i < notices[0].inserted.size(); ++i)
                EXPECT_EQ(store.positionOf(notices[0].inserted[i]), int(ids.size() + i));
        }
        for (const EntryId id : ids)
            EXPECT_EQ(store.positionOf(id) >= 0, c.inserts) << "id " << id;
        // The imports wait for the save at closing; a restore's version is
        // the data file at once.
        EXPECT_EQ(readBytes(folder.dataPath) == bytes, c.kind != ChangeKind::Restore);

        applier.apply(applied.reverse);
        ASSERT_EQ(notices.size(), 2u);
        TSM fresh;
        loadDataBytes(fresh, bytes);
        EXPECT_EQ(storeLines(store), storeLines(fresh));
        ASSERT_EQ(store.entryCount(), int(ids.size()));
        for (int k = 0; k < store.entryCount(); ++k) {
            EXPECT_EQ(store.idAt(k), ids[size_t(k)]) << "entry " << k;
            EXPECT_EQ(store.positionOf(ids[size_t(k)]), k);
        }
        // The store found by path as before, twins and all.
        EXPECT_EQ(store.findEntry(folder.favorites + QStringLiteral("/ONE.url")), 0);
        // Taking a restore back saves the store it gave back.
        EXPECT_EQ(readBytes(folder.dataPath), bytes);
    }
}

}  // namespace
