#include "import/favorites_scan.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class FavoritesTree : public ::testing::Test {
protected:
    void SetUp() override { root = dir.path() + QStringLiteral("/Favorites"); QDir().mkpath(root); }

    QString put(const QString& relative, const QByteArray& bytes = "[InternetShortcut]\r\nURL=http://x/\r\n")
    {
        const QString path = root + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QStringList filePaths(const TSM& store) const
    {
        QStringList paths;
        for (int k = 0; k < store.entryCount(); ++k)
            paths << store.field(k, field::FilePath).mid(root.size() + 1);
        return paths;
    }

    QTemporaryDir dir;
    QString root;
};

TEST_F(FavoritesTree, ImportsBreadthFirstAndSkipsHiddenFiles)
{
    put(QStringLiteral("News.url"));
    put(QStringLiteral("A/a.b.url"));
    put(QStringLiteral("A/B/deep.url"));
    put(QStringLiteral("C/README"), "just text");
    put(QStringLiteral(".hidden.url"));
    put(QStringLiteral(".secret/inside.url"));

    TSM store;
    const ImportCounts counts = importFavorites(store, root, QStringLiteral("clAqua"));
    EXPECT_EQ(counts.imported, 5);
    EXPECT_EQ(counts.files, 5);
    EXPECT_EQ(counts.folders, 4);  // A, C, .secret, A/B

    QStringList paths = filePaths(store);
    // The root's files first, then the first level's folders, then deeper.
    ASSERT_EQ(paths.size(), 5);
    EXPECT_EQ(paths[0], QStringLiteral("News.url"));
    EXPECT_EQ(paths[4], QStringLiteral("A/B/deep.url"));
    EXPECT_TRUE(paths.contains(QStringLiteral(".secret/inside.url")));

    const int news = store.findEntry(root + QStringLiteral("/News.url"));
    const int ab = store.findEntry(root + QStringLiteral("/A/a.b.url"));
    const int readme = store.findEntry(root + QStringLiteral("/C/README"));
    const int deep = store.findEntry(root + QStringLiteral("/A/B/deep.url"));
    EXPECT_EQ(store.entry(news), (Entry{"News", root + "/News.url", "http://x/", "clAqua",
                                        store.field(news, field::Updated), "", "", "", "", ""}));
    EXPECT_EQ(store.field(ab, field::Title), QStringLiteral("a.b"));
    EXPECT_EQ(store.field(ab, field::Folder), QStringLiteral("A"));
    EXPECT_EQ(store.field(deep, field::Folder), QStringLiteral("B"));
    EXPECT_EQ(store.field(readme, field::Title), QString());
    EXPECT_EQ(store.field(readme, field::Url), QString());
    EXPECT_TRUE(QDateTime::fromString(store.field(news, field::Updated), QStringLiteral("yyyy/MM/dd HH:mm")).isValid());
}

TEST_F(FavoritesTree, SecondRunAddsNothingAndKeepsStoredFields)
{
    put(QStringLiteral("News.url"));
    put(QStringLiteral("Sub/Other.url"));
    TSM store;
    store.appendEntry(Entry{"mine", root + "/NEWS.URL", "kept", "clRed", "2000/01/01 00:00", "日", "", "*", "*", ""});
    const ImportCounts first = importFavorites(store, root, QStringLiteral("clWindow"));
    EXPECT_EQ(first.imported, 1);  // the stored path differs only in letter case
    EXPECT_EQ(store.field(0, field::Title), QStringLiteral("mine"));
    EXPECT_EQ(store.field(0, field::Url), QStringLiteral("kept"));

    const ImportCounts second = importFavorites(store, root, QStringLiteral("clWindow"));
    EXPECT_EQ(second.imported, 0);
    EXPECT_EQ(second.files, 2);
    EXPECT_EQ(second.folders, 1);
    EXPECT_EQ(store.entryCount(), 2);
}

TEST_F(FavoritesTree, LinksBackUpTheTreeDoNotLoop)
{
    put(QStringLiteral("A/a.url"));
    ASSERT_TRUE(QFile::link(root, root + QStringLiteral("/A/up")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/A"), root + QStringLiteral("/again")));
    TSM store;
    const ImportCounts counts = importFavorites(store, root, QStringLiteral("clWindow"));
    EXPECT_EQ(counts.imported, 1);
    EXPECT_EQ(store.entryCount(), 1);
}

TEST_F(FavoritesTree, FileNamesWithLineBreaksAreLeftOut)
{
    put(QStringLiteral("bad\nname.url"));
    put(QStringLiteral("good.url"));
    TSM store;
    const ImportCounts counts = importFavorites(store, root, QStringLiteral("clWindow"));
    EXPECT_EQ(counts.imported, 1);
    EXPECT_EQ(store.field(0, field::Title), QStringLiteral("good"));
}

TEST_F(FavoritesTree, EmptyOrMissingFolder)
{
    TSM store;
    const ImportCounts empty = importFavorites(store, root, QStringLiteral("clWindow"));
    EXPECT_EQ(empty.imported + empty.files + empty.folders, 0);
    const ImportCounts missing = importFavorites(store, root + QStringLiteral("/none"), QStringLiteral("clWindow"));
    EXPECT_EQ(missing.files, 0);
}

TEST(TitleOfPath, DotRules)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/f/News.url", "News"}, {"/f/a.b.url", "a.b"}, {"/f/README", ""}, {"/f.d/README", ""},
        {"/f/.url", ""},         {"/f/x.", "x"},        {"/f/ab.c", "ab"},
    };
    for (const auto& [path, title] : cases)
        EXPECT_EQ(titleOfPath(QString::fromUtf8(path)), QString::fromUtf8(title)) << path;
}

TEST_F(FavoritesTree, ReadsTheUrlOfShortcutFiles)
{
    const std::pair<QByteArray, const char*> cases[] = {
        {"[InternetShortcut]\r\nURL=http://a/\r\n", "http://a/"},
        {"[DEFAULT]\nBASEURL=http://no/\n[internetshortcut]\n ; URL=http://comment/\n url = http://b/ \n",
         "http://b/"},
        {"\xEF\xBB\xBF[InternetShortcut]\rURL=http://c/\rURL=http://second/\r", "http://c/"},
        {QByteArray("\xFF\xFE", 2) + QByteArray("[\0I\0n\0t\0e\0r\0n\0e\0t\0S\0h\0o\0r\0t\0c\0u\0t\0]\0\n\0U\0R\0L\0=\0h\0:\0/\0/\0d\0", 56),
         "h://d"},
        {"[Other]\nURL=http://wrong/\n", ""},
        {"URL=http://nosection/\n", ""},
        {"[InternetShortcut]\nURL=\n", ""},
        {"[InternetShortcut]\nIconFile=x\n[InternetShortcut]\nURL=http://later/\n", ""},
        {QByteArray("\x00\x01\xFF garbage\n", 13), ""},
    };
    int n = 0;
    for (const auto& [bytes, url] : cases) {
        const QString path = put(QStringLiteral("f%1.url").arg(n++), bytes);
        EXPECT_EQ(readShortcutUrl(path), QString::fromUtf8(url)) << bytes.toStdString();
    }
    EXPECT_EQ(readShortcutUrl(root + QStringLiteral("/missing.url")), QString());
}

TEST_F(FavoritesTree, ReadsOnlyTheHeadOfLargeFiles)
{
    // The URL line lies beyond the bounded head: a big file is not read whole.
    const QString path = put(QStringLiteral("video.url"), "[InternetShortcut]\n" + QByteArray(200 * 1024, ' ') +
                                                              "\nURL=http://far/\n");
    EXPECT_EQ(readShortcutUrl(path), QString());
}

TEST_F(FavoritesTree, DateOfTheFileOrNow)
{
    const QString path = put(QStringLiteral("d.url"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2013, 4, 5), QTime(9, 7, 31)), QFileDevice::FileModificationTime));
    file.close();
    const QDateTime now(QDate(2026, 1, 2), QTime(3, 4));
    EXPECT_EQ(updatedTextOf(path, now), QStringLiteral("2013/04/05 09:07"));
    EXPECT_EQ(updatedTextOf(root + QStringLiteral("/missing"), now), QStringLiteral("2026/01/02 03:04"));
    EXPECT_EQ(updatedTextOf(root, now), QStringLiteral("2026/01/02 03:04"));  // a folder has no such date

    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(1975, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime));
    file.close();
    EXPECT_EQ(updatedTextOf(path, now), QStringLiteral("2026/01/02 03:04"));  // before DOS times began
}

}  // namespace
