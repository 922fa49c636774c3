// Names below the Favorites folder that are not UTF-8: how the platform
// reads them, and how the import renames, imports or reports them.
#include "import/favorites_scan.h"
#include "platform/raw_names.h"
#include "support/byte_names.h"
#include "support/gtest_qt_print.h"
#include "support/tree_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>

namespace {

// Checks how file names in raw bytes are classified and shown, then runs the Favorites import over
// a real temporary tree of such names. A table of byte strings drives the three name functions on
// their own. The fixture builds its tree through byte paths, passes the import a callback that
// counts and records the questions, and lets tests compare the store, the report and what is left
// on disk. The last tests take the question text, the report text and the rename call separately,
// without an import.
struct NameCase {
    // Becomes the suffix of the generated test's name, so it must be unique and hold just letters,
    // digits and underscores.
    const char* label;
    QByteArray bytes;
    bool utf8;
    std::optional<QString> ansi;  // what it reads as in code page 932, when it does
    // Bytes that do not form valid UTF-8 are written as \x and two hex digits, and the rest is
    // kept. The bytes 83 65 give \x83e, because 65 is a plain "e".
    QString escaped;
};

class RawNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(RawNames, TellUtf8DecodeAsTheCodePageAndEscape)
{
    const NameCase& c = GetParam();
    EXPECT_EQ(platform::isUtf8Name(c.bytes), c.utf8);
    EXPECT_EQ(platform::ansiFileName(c.bytes), c.ansi);
    EXPECT_EQ(platform::escapedName(c.bytes), c.escaped);
}

// The code page column is empty for a name that is already UTF-8 and for one that fails to decode
// or decodes to a control character. In the é case the bytes are C3 A9 83: the first two would
// read as half-width katakana, but 83 opens a pair that never ends, so the whole name is refused.
// C0 AF is invalid as UTF-8 yet reads as two half-width katakana, never as a slash.
INSTANTIATE_TEST_SUITE_P(
    Names, RawNames,
    ::testing::Values(
        NameCase{"utf8_japanese", QStringLiteral("テスト.url").toUtf8(), true, std::nullopt,
                 QStringLiteral("テスト.url")},
        NameCase{"ansi_katakana", kAnsiTest + ".url", false, QStringLiteral("テスト.url"),
                 QStringLiteral("\\x83e\\x83X\\x83g.url")},
        NameCase{"ansi_long_sound_mark", kAnsiNews, false, QStringLiteral("ニュース"),
                 QStringLiteral("\\x83j\\x83\\x85\\x81[\\x83X")},
        NameCase{"undecodable", kUndecodable + ".url", false, std::nullopt, QStringLiteral("\\xff\\xfe.url")},
        NameCase{"lead_byte_at_the_end", "a\x83", false, std::nullopt, QStringLiteral("a\\x83")},
        NameCase{"decodes_to_a_control", "\x83\x65\x01", false, std::nullopt, QStringLiteral("\\x83e\x01")},
        NameCase{"utf8_beside_stray_bytes", QStringLiteral("é").toUtf8() + "\x83", false, std::nullopt,
                 QStringLiteral("é\\x83")},
        NameCase{"overlong_slash", "\xc0\xaf", false, QStringLiteral("ﾀｯ"), QStringLiteral("\\xc0\\xaf")}),
    [](const auto& info) { return std::string(info.param.label); });

// A Favorites folder in a temporary folder, with names made by their bytes.
class WindowsNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works on a path
        // that was never made.
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + QStringLiteral("/Favorites");
        ASSERT_TRUE(QDir().mkpath(root));
        rootBytes = bytePathOf(root);
    }
    // Names that are not UTF-8 do not survive the trip through QString, so the tree is removed by
    // its bytes. This runs before the destructor of dir, while its path is still known.
    void TearDown() override { removeTreeByBytes(bytePathOf(dir.path())); }

    // A shortcut to url at the byte path below root.
    void putShortcut(const QByteArray& relative, const QByteArray& url)
    {
        ASSERT_TRUE(putBytePath(rootBytes + '/' + relative, "[InternetShortcut]\r\nURL=" + url + "\r\n"));
    }
    void makeFolder(const QByteArray& relative) { ASSERT_TRUE(makeBytePath(rootBytes + '/' + relative)); }
    bool there(const QByteArray& relative) const { return bytePathExists(rootBytes + '/' + relative); }
    int entryOf(const TSM& store, const QString& relative) const
    {
        // The store is searched by full path, so an entry is found only under the name it has
        // after any rename. Tests take 0 or more as found.
        return store.findEntry(root + QLatin1Char('/') + relative);
    }

    // Imports with a callback that records what it was asked and answers.
    ImportCounts importAnswering(TSM& store, bool answer)
    {
        // The callback's return value is the user's answer: true lets the renames go ahead, false
        // leaves the names as they are.
        return importFavorites(store, root, QStringLiteral("clWindow"), {},
                               [this, answer](const std::vector<WindowsName>& names) {
                                   ++asked;
                                   for (const WindowsName& name : names)
                                       askedAbout << name.shown(root);
                                   return answer;
                               });
    }

    QTemporaryDir dir;
    QString root;
    QByteArray rootBytes;
    // Adds up over all imports within one test; each test gets a new fixture and so starts from 0
    // again.
    int asked = 0;
    QStringList askedAbout;
};

TEST_F(WindowsNames, AcceptedNamesAreRenamedFolderFirstThenImported)
{
    putShortcut(kAnsiTest + ".url", "http://test.example/");
    makeFolder(kAnsiNews);
    putShortcut(kAnsiNews + '/' + kAnsiAsahi + ".url", "http://asahi.example/");
    // This name is plain ASCII, but its folder's name is not UTF-8, so it can be imported only
    // after the folder is renamed.
    putShortcut(kAnsiNews + "/plain.url", "http://plain.example/");
    putShortcut(kUndecodable + ".url", "http://never.example/");
    putShortcut("." + kAnsiTest + ".url", "http://hidden.example/");

    TSM store;
    const ImportCounts counts = importAnswering(store, true);

    // One question, naming what the first look found; the file inside the
    // folder is only met once the folder has its new name.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(askedAbout,
              (QStringList{QStringLiteral("\\x83e\\x83X\\x83g.url"), QStringLiteral("\\x83j\\x83\\x85\\x81[\\x83X/")}));
    // The three are テスト, 朝日 and plain; the undecodable and the hidden shortcut do not count.
    EXPECT_EQ(counts.imported, 3);
    const int test = entryOf(store, QStringLiteral("テスト.url"));
    const int asahi = entryOf(store, QStringLiteral("ニュース/朝日.url"));
    const int plain = entryOf(store, QStringLiteral("ニュース/plain.url"));
    // Stops here if an entry is missing, so that no negative index reaches the field lookups
    // below.
    ASSERT_GE(test, 0);
    ASSERT_GE(asahi, 0);
    ASSERT_GE(plain, 0);
    EXPECT_EQ(store.field(test, field::Title), QStringLiteral("テスト"));
    EXPECT_EQ(store.field(test, field::Url), QStringLiteral("http://test.example/"));
    EXPECT_EQ(store.field(asahi, field::Title), QStringLiteral("朝日"));
    EXPECT_EQ(store.field(asahi, field::Folder), QStringLiteral("ニュース"));
    EXPECT_EQ(store.field(asahi, field::Url), QStringLiteral("http://asahi.example/"));
    EXPECT_FALSE(there(kAnsiTest + ".url"));
    EXPECT_FALSE(there(kAnsiNews));
    // Comparing the whole list also proves that the renamed names and the hidden one left no line
    // in the report.
    EXPECT_EQ(counts.notImported, QStringList{QStringLiteral("\\xff\\xfe.url：名前を読めません")});
    EXPECT_TRUE(there(kUndecodable + ".url"));
    EXPECT_TRUE(there("." + kAnsiTest + ".url"));  // hidden: neither asked about nor reported
}

TEST_F(WindowsNames, DeclinedOrNotAskedNamesStayAndAreReportedByName)
{
    putShortcut(kAnsiTest + ".url", "http://test.example/");
    makeFolder(kAnsiNews);
    putShortcut(kAnsiNews + "/plain.url", "http://plain.example/");
    putShortcut("plain.url", "http://plain.example/");
    // Already in sorted order, since "e" comes before "j" after the shared \x83. Each line gives
    // the escaped name, then in brackets what it would read as.
    const QStringList expected{QStringLiteral("\\x83e\\x83X\\x83g.url(テスト.url)"),
                               QStringLiteral("\\x83j\\x83\\x85\\x81[\\x83X/(ニュース)")};

    // Both rounds can use the same tree because neither renames anything.
    for (const bool askable : {true, false}) {
        SCOPED_TRACE(askable ? "declined" : "no one to ask");
        // A new store for each round, so the entry found below comes from this round's import.
        TSM store;
        const ImportCounts counts =
            askable ? importAnswering(store, false) : importFavorites(store, root, QStringLiteral("clWindow"));
        // Just the plain.url at the top; its namesake inside the unrenamed folder is not reached.
        EXPECT_EQ(counts.imported, 1);
        EXPECT_GE(entryOf(store, QStringLiteral("plain.url")), 0);
        EXPECT_EQ(counts.folders, 0);  // the folder is not walked under a name no path reaches
        QStringList reported = counts.notImported;
        reported.sort();
        EXPECT_EQ(reported, expected);
        EXPECT_TRUE(there(kAnsiTest + ".url"));
        EXPECT_TRUE(there(kAnsiNews + "/plain.url"));
    }
    // Only the first round passes the callback, so the second adds nothing to the count.
    EXPECT_EQ(asked, 1);
}

TEST_F(WindowsNames, OnlyUndecodableNamesAreNeverAskedAbout)
{
    // The callback would answer yes, so a count of 0 shows that a name with no readable form gives
    // nothing to ask about. Such names go straight to the report, a folder with a slash at its
    // end.
    putShortcut(kUndecodable + ".url", "http://never.example/");
    makeFolder("a" + kUndecodable);
    TSM store;
    const ImportCounts counts = importAnswering(store, true);
    EXPECT_EQ(asked, 0);
    QStringList reported = counts.notImported;
    reported.sort();
    EXPECT_EQ(reported, (QStringList{QStringLiteral("\\xff\\xfe.url：名前を読めません"),
                                     QStringLiteral("a\\xff\\xfe/：名前を読めません")}));
}

TEST_F(WindowsNames, ARenameNeverReplacesAnExistingName)
{
    // Both names read テスト.url: the UTF-8 one must survive untouched.
    putShortcut(QStringLiteral("テスト.url").toUtf8(), "http://utf8.example/");
    putShortcut(kAnsiTest + ".url", "http://ansi.example/");
    makeFolder(QStringLiteral("ニュース").toUtf8());
    makeFolder(kAnsiNews);

    TSM store;
    const ImportCounts counts = importAnswering(store, true);
    // The question is still put although both targets are taken; the clash shows up in the report
    // afterwards.
    EXPECT_EQ(asked, 1);
    // The UTF-8 shortcut alone: its twin could not be renamed, and both folders are empty.
    EXPECT_EQ(counts.imported, 1);
    EXPECT_EQ(store.field(entryOf(store, QStringLiteral("テスト.url")), field::Url),
              QStringLiteral("http://utf8.example/"));
    EXPECT_TRUE(there(kAnsiTest + ".url"));
    EXPECT_TRUE(there(kAnsiNews));
    // One line for the file and one for the folder, each refused because its UTF-8 twin exists.
    ASSERT_EQ(counts.notImported.size(), 2);
    for (const QString& line : counts.notImported)
        EXPECT_TRUE(line.contains(QStringLiteral("に変えられません。同じ名前のものがすでにあります。")))
            << line.toStdString();
}

TEST_F(WindowsNames, FifosAndDanglingLinksUnderSuchNamesAreLeftOut)
{
    // Made by direct system calls, which take the name's bytes as they are. The link made next
    // points at nothing, so there is no file behind it to import.
    ASSERT_EQ(::mkfifo((rootBytes + '/' + kAnsiTest).constData(), 0600), 0);
    ASSERT_EQ(::symlink("nowhere", (rootBytes + '/' + kAnsiAsahi).constData()), 0);
    TSM store;
    const ImportCounts counts = importAnswering(store, true);
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(counts.notImported.isEmpty());
}

TEST(RenameQuestion, ListsTheFirstFiveNamesAsTheyWillBeThenHowManyMore)
{
    const QString root = QStringLiteral("/home/u/Favorites");
    std::vector<WindowsName> names;
    // Name 0 lies in the root and the others in Sub. Name 1 is flagged as a folder, which is why
    // it is listed with a slash at its end.
    for (int i = 0; i < 7; ++i)
        names.push_back(
            {root + (i == 0 ? QString() : QStringLiteral("/Sub")), kAnsiTest + QByteArray::number(i), i == 1});
    const QString question = renameQuestion(names, root);
    EXPECT_TRUE(question.startsWith(QStringLiteral("ファイル名が Windows の文字コードのままです")))
        << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("　テスト0\r\n　Sub/テスト1/\r\n"))) << question.toStdString();
    // Of seven names, 0 to 4 are listed, which leaves 7 - 5 = 2 for the closing line.
    EXPECT_TRUE(question.contains(QStringLiteral("　Sub/テスト4\r\n　ほか 2 件\r\n"))) << question.toStdString();
    EXPECT_FALSE(question.contains(QStringLiteral("テスト5"))) << question.toStdString();
}

TEST(NotImportedReport, CountsThenNamesAtMostSoMany)
{
    // With nothing to report there is not even a heading with a count of 0.
    EXPECT_TRUE(notImportedReport({}, 20).isEmpty());
    // With a limit of 2, the heading still counts all 3, two names follow, and the last line gives
    // 3 - 2 = 1 more.
    const QStringList lines = notImportedReport({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, 2);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("名前が UTF-8 でないため取り込まなかったもの: 3 件"),
                                  QStringLiteral("　a"), QStringLiteral("　b"), QStringLiteral("　ほか 1 件")}));
}

TEST(RenameNoReplace, RenamesByBytesAndRefusesAnExistingTarget)
{
    QTemporaryDir dir;
    const QByteArray top = bytePathOf(dir.path());
    ASSERT_TRUE(putBytePath(top + '/' + kAnsiTest, "ansi"));
    ASSERT_TRUE(putBytePath(top + "/taken", "taken"));
    QString reason;
    EXPECT_FALSE(platform::renameNoReplace(top + '/' + kAnsiTest, top + "/taken", &reason));
    EXPECT_EQ(reason, QStringLiteral("同じ名前のものがすでにあります。"));
    // The refusal alone does not prove the target was spared, so its content is read back.
    QFile taken(QFile::decodeName(top + "/taken"));
    ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
    EXPECT_EQ(taken.readAll(), "taken");
    // Renames the same source again, which also shows that the refused attempt left it in place.
    EXPECT_TRUE(platform::renameNoReplace(top + '/' + kAnsiTest, top + "/free", &reason));
    EXPECT_FALSE(bytePathExists(top + '/' + kAnsiTest));
    EXPECT_TRUE(bytePathExists(top + "/free"));
}

}  // namespace
