// The address change as a change record: built without writing anything,
// carried out by the applier (the shortcut, then the Url, then the data
// file), and taken back by its reverse to the very bytes and mode the
// shortcut had; a shortcut that changed after the change was built is left
// as it is, its entry too, and named.
#include "commands/address_changes.h"
#include "list/list_model.h"
#include "list/list_rows.h"
#include "store/data_file.h"
#include "store/tsm.h"
#include "support/gtest_qt_print.h"
#include "support/test_files.h"
#include "web/shortcut_address.h"
#include "web/shortcut_file.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <numeric>

namespace {

const QString kOld = QStringLiteral("http://example.jp/old");
const QString kNew = QStringLiteral("https://example.jp/new/?a=1+2");

QByteArray utf16(const QString& text)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : text) {
        bytes += char(c.unicode() & 0xFF);
        bytes += char(c.unicode() >> 8);
    }
    return bytes;
}

QFile::Permissions modeOf(const QString& path)
{
    return QFileInfo(path).permissions() & ~QFile::Permissions(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

// Every field of every entry, in store order.
std::vector<QStringList> fieldsOf(const TSM& store)
{
    std::vector<QStringList> all;
    for (int k = 0; k < store.entryCount(); ++k) {
        QStringList fields;
        for (int f = 0; f < field::Count; ++f)
            fields << store.field(k, f);
        all.push_back(fields);
    }
    return all;
}

std::vector<QStringList> fieldsOf(const ListModel& model)
{
    std::vector<QStringList> all;
    for (const ListRow& row : model.rows()) {
        QStringList fields;
        for (int f = 0; f < field::Count; ++f)
            fields << row.fields[f];
        all.push_back(fields);
    }
    return all;
}

// A program folder with its Favorites: three favorites, the first of which
// changes address; a store loaded from the data file, the list following it.
class AddressChangeRecord : public ::testing::Test {
protected:
    void SetUp() override
    {
        favorites = dir.filePath(QStringLiteral("Favorites"));
        ASSERT_TRUE(QDir().mkpath(favorites));
        TSM made;
        for (const char* name : {"朝刊", "夕刊", "号外"}) {
            const QString path = favorites + u'/' + QString::fromUtf8(name) + QStringLiteral(".url");
            Entry entry = makeEntry(QString::fromUtf8(name), path);
            entry[field::Url] = kOld + u'/' + QString::fromUtf8(name);
            made.appendEntry(entry);
            writeBytes(path, "[InternetShortcut]\r\nURL=" + entry[field::Url].toUtf8() + "\r\n");
        }
        made.setField(0, field::Url, kOld);
        shortcut = made.field(0, field::FilePath);
        dataFile.save(made);
        dataBytes = readBytes(dataFile.path());
        dataFile.load(store);
        std::vector<int> all(size_t(store.entryCount()));
        std::iota(all.begin(), all.end(), 0);
        list.setRows(rowsOf(store, all));
        list.follow(&store);
        store.listen([this](const StoreNotice&) { ++notices; });
    }

    // The store as a fresh load of the data file's first bytes has it.
    std::vector<QStringList> freshFields()
    {
        TSM fresh;
        DataFile(dir.filePath(QStringLiteral("fresh.txt"))).load(fresh);
        return fieldsOf(fresh);
    }

    QTemporaryDir dir;
    QString favorites;
    QString shortcut;
    DataFile dataFile{dir.filePath(QStringLiteral("mizuoidata.txt"))};
    QByteArray dataBytes;
    TSM store;
    ListModel list;
    int notices = 0;
    // Called when the applier asks for the Favorites folder, just before
    // it touches the first file.
    std::function<void()> beforeFiles;
    ChangeApplier applier{store, dataFile, [this] {
                              if (beforeFiles)
                                  beforeFiles();
                              return favorites;
                          }};
};

TEST_F(AddressChangeRecord, TheReverseGivesBackStoreRowsAndTheShortcutsBytesAndMode)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QFile::Permissions mode;
        ChangeKind kind;
    };
    const Case cases[] = {
        {"plain", "[InternetShortcut]\r\nURL=" + kOld.toLatin1() + "\r\n", QFile::ReadOwner | QFile::WriteOwner,
         ChangeKind::AddressChange},
        {"with BASEURL and [InternetShortcut.W]",
         "[DEFAULT]\r\nBASEURL=" + kOld.toLatin1() + "\r\n[InternetShortcut]\r\nURL=" + kOld.toLatin1() +
             "\r\n[InternetShortcut.W]\r\nURL=" + kOld.toLatin1() + "\r\nIconIndex=1\r\n",
         QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther, ChangeKind::ArchiveCopy},
        {"UTF-16 with [InternetShortcut.W]",
         utf16(QStringLiteral("[InternetShortcut]\r\nURL=") + kOld +
               QStringLiteral("\r\n[InternetShortcut.W]\r\nURL=") + kOld + QStringLiteral("\r\nIconIndex=0")),
         QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup, ChangeKind::AddressChange},
    };
    writeBytes(dir.filePath(QStringLiteral("fresh.txt")), dataBytes);
    const std::vector<QStringList> before = freshFields();
    for (const Case& c : cases) {
        writeBytes(shortcut, c.bytes);
        ASSERT_TRUE(QFile::setPermissions(shortcut, c.mode));
        notices = 0;

        const AddressChanges built = buildAddressChanges(store, {{store.idAt(0), kOld, kNew}}, favorites);
        ASSERT_TRUE(built.failures.empty()) << c.name;
        EXPECT_EQ(readBytes(shortcut), c.bytes) << c.name << ": building writes nothing";
        const AppliedChange applied = applier.apply(addressChangeOf(c.kind, built));
        EXPECT_TRUE(applied.failures.empty()) << c.name;
        const QString written = QString::fromLatin1(asciiAddress(kNew));
        EXPECT_EQ(readShortcutUrl(shortcut), written) << c.name;
        EXPECT_EQ(modeOf(shortcut), c.mode) << c.name;
        EXPECT_EQ(store.field(0, field::Url), written) << c.name;
        EXPECT_EQ(list.row(0).fields[field::Url], written) << c.name;
        EXPECT_EQ(notices, 1) << c.name;
        // Both kinds save at once.
        TSM saved;
        DataFile(dataFile.path()).load(saved);
        EXPECT_EQ(saved.field(0, field::Url), written) << c.name;

        const AppliedChange back = applier.apply(applied.reverse);
        EXPECT_TRUE(back.failures.empty()) << c.name;
        EXPECT_EQ(readBytes(shortcut), c.bytes) << c.name;
        EXPECT_EQ(modeOf(shortcut), c.mode) << c.name;
        EXPECT_EQ(fieldsOf(store), before) << c.name;
        EXPECT_EQ(fieldsOf(list), before) << c.name;
        EXPECT_EQ(readBytes(dataFile.path()), dataBytes) << c.name;
        EXPECT_EQ(notices, 2) << c.name;
    }
}

// The file changed between building and applying (another program wrote
// it, made it read-only or put a link in its place): the rewrite is refused
// with the reason, the entry keeps its address, the store hears nothing.
TEST_F(AddressChangeRecord, AShortcutChangedAfterBuildingIsLeftAndReported)
{
    const QByteArray original = "[InternetShortcut]\r\nURL=" + kOld.toLatin1() + "\r\n";
    const QByteArray meanwhile = "[InternetShortcut]\r\nURL=" + kOld.toLatin1() + "\r\nIconIndex=3\r\n";
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.url"));
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
        const char* reason;
        QByteArray left;  // what the shortcut holds after
    };
    const Case cases[] = {
        {"other bytes", [&] { writeBytes(shortcut, meanwhile); },
         "ファイルが変更されているので変えません: ", meanwhile},
        {"made read-only",
         [&] { QFile::setPermissions(shortcut, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther); },
         "ショートカットが読み取り専用なので書き換えません: ", original},
        {"a link put in its place",
         [&] {
             writeBytes(elsewhere, original);
             QFile::remove(shortcut);
             QFile::link(elsewhere, shortcut);
         },
         "ショートカットがシンボリックリンクなので書き換えません: ", original},
    };
    for (const Case& c : cases) {
        QFile::remove(shortcut);
        writeBytes(shortcut, original);
        QFile::remove(dataFile.path());
        notices = 0;
        const AddressChanges built = buildAddressChanges(store, {{store.idAt(0), kOld, kNew}}, favorites);
        ASSERT_TRUE(built.failures.empty()) << c.name;
        c.meanwhile();
        const AppliedChange applied = applier.apply(addressChangeOf(ChangeKind::AddressChange, built));
        ASSERT_EQ(applied.failures.size(), size_t(1)) << c.name;
        EXPECT_EQ(applied.failures[0].reason, QString::fromUtf8(c.reason) + shortcut) << c.name;
        EXPECT_EQ(applied.failures[0].entry, store.idAt(0)) << c.name;
        EXPECT_EQ(readBytes(shortcut), c.left) << c.name;
        EXPECT_EQ(readBytes(elsewhere), QFile::exists(elsewhere) ? original : QByteArray()) << c.name;
        EXPECT_EQ(store.field(0, field::Url), kOld) << c.name;
        EXPECT_EQ(list.row(0).fields[field::Url], kOld) << c.name;
        EXPECT_EQ(notices, 0) << c.name;
        EXPECT_FALSE(QFile::exists(dataFile.path())) << c.name << ": nothing changed, nothing saved";
        QFile::setPermissions(shortcut, QFile::ReadOwner | QFile::WriteOwner);
    }
}

// Many at once: one refused while building, one whose file changes before
// the applier reaches it, one changed. The failures come in the order asked,
// the one change is one notice and is saved.
TEST_F(AddressChangeRecord, FailuresWhileBuildingAndApplyingAreNamedInOrder)
{
    const QString first = store.field(0, field::FilePath);
    const QString second = store.field(1, field::FilePath);
    const QString third = store.field(2, field::FilePath);
    const QByteArray secondBytes = readBytes(second);
    writeBytes(first, "[InternetShortcut]\r\nURL=" + kOld.toLatin1() + "\r\n");
    ASSERT_TRUE(QFile::setPermissions(third, QFile::ReadOwner | QFile::ReadGroup));
    beforeFiles = [&] { writeBytes(second, secondBytes + "IconIndex=3\r\n"); };
    // The one refused while building comes last, the one refused when
    // applied first.
    const std::vector<AddressChange> changes = {
        {store.idAt(1), store.field(1, field::Url), QStringLiteral("https://example.jp/2")},
        {store.idAt(0), kOld, kNew},
        {store.idAt(2), store.field(2, field::Url), QStringLiteral("https://example.jp/3")},
    };
    const AddressChangeOutcome outcome = changeAddresses(applier, ChangeKind::AddressChange, store, changes, favorites);
    EXPECT_EQ(outcome.failures,
              QStringList({QStringLiteral("ファイルが変更されているので変えません: ") + second,
                           QStringLiteral("ショートカットが読み取り専用なので書き換えません: ") + third}));
    ASSERT_EQ(outcome.changed.size(), size_t(1));
    EXPECT_EQ(outcome.changed[0].entry, store.idAt(0));
    EXPECT_EQ(outcome.changed[0].newAddress, QString::fromLatin1(asciiAddress(kNew)));
    EXPECT_EQ(store.field(1, field::Url), changes[0].oldAddress);
    EXPECT_EQ(store.field(2, field::Url), changes[2].oldAddress);
    EXPECT_EQ(notices, 1);
    TSM saved;
    DataFile(dataFile.path()).load(saved);
    EXPECT_EQ(fieldsOf(saved), fieldsOf(store));
    QFile::setPermissions(third, QFile::ReadOwner | QFile::WriteOwner);
}

// Nothing that can be changed: nothing is applied, so nothing is saved.
TEST_F(AddressChangeRecord, NothingBuiltNothingSaved)
{
    QFile::remove(dataFile.path());
    const AddressChangeOutcome outcome =
        changeAddresses(applier, ChangeKind::AddressChange, store,
                        {{store.idAt(0), kOld, QStringLiteral("ftp://example.jp/")}}, favorites);
    EXPECT_EQ(outcome.failures,
              QStringList({QStringLiteral("http か https のアドレスではありません: ftp://example.jp/")}));
    EXPECT_TRUE(outcome.changed.empty());
    EXPECT_FALSE(QFile::exists(dataFile.path()));
    EXPECT_EQ(notices, 0);
}

}  // namespace
