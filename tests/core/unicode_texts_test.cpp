// Texts of every script through every text file the program writes and
// back: the data file (saved and loaded as at start-up, then found again
// by the next Favorites import), the search history, the settings file and
// the HTML page. A file stays code page 932 while every text fits it, and
// is UTF-8 with a byte-order mark as soon as one does not.
#include "export/html_page.h"
#include "import/favorites_scan.h"
#include "store/data_file.h"
#include "store/ini_file.h"
#include "store/text_file.h"
#include "store/tsm.h"

#include <QDir>
#include <QTemporaryDir>

#include "support/case_names.h"
#include "support/gtest_qt_print.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

const QByteArray kBomUtf8("\xEF\xBB\xBF");

struct TextCase {
    const char* name;
    QString text;
    bool fitsCodePage932;  // encodes and decodes back to itself
};

void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextThroughFiles : public testing::TestWithParam<TextCase> {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString path(const QString& name) const { return dir_.filePath(name); }
    // The encoding the file must be in for this text.
    bool wantsUtf8() const { return !GetParam().fitsCodePage932; }

    QTemporaryDir dir_;
};

// An entry whose title, FilePath, address and folder hold the text, made
// by the Favorites import from a shortcut named by it; saved and loaded
// as at start-up, every field is the same, and the next import finds the
// entry by its FilePath instead of adding it again.
TEST_P(TextThroughFiles, DataFileKeepsTheEntryAndTheNextImportFindsIt)
{
    const QString& text = GetParam().text;
    const QString favorites = path(QStringLiteral("Favorites"));
    const QString folder = favorites + QLatin1Char('/') + text;
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString shortcut = folder + QLatin1Char('/') + text + QStringLiteral(".url");
    writeBytes(shortcut, "[InternetShortcut]\r\nURL=https://example.org/\r\n");

    TSM store;
    ASSERT_EQ(importFavorites(store, favorites, QStringLiteral("clWindow")).imported, 1);
    ASSERT_EQ(store.field(0, field::Title), text);
    ASSERT_EQ(store.field(0, field::FilePath), shortcut);
    ASSERT_EQ(store.field(0, field::Folder), text);
    store.setField(0, field::Url, QStringLiteral("https://example.org/") + text);

    const QString dataPath = path(QStringLiteral("mizuoidata.txt"));
    DataFile(dataPath).save(store);
    EXPECT_EQ(readBytes(dataPath).startsWith(kBomUtf8), wantsUtf8());

    TSM loaded;
    DataFile(dataPath).load(loaded);
    ASSERT_EQ(loaded.entryCount(), 1);
    for (int f = 0; f < field::Count; ++f)
        EXPECT_EQ(loaded.field(0, f), store.field(0, f)) << "field " << f;

    EXPECT_EQ(importFavorites(loaded, favorites, QStringLiteral("clWindow")).imported, 0);
    EXPECT_EQ(loaded.entryCount(), 1);
    EXPECT_EQ(loaded.findEntry(shortcut), 0);
}

TEST_P(TextThroughFiles, SearchHistoryKeepsTheText)
{
    const QString file = path(QStringLiteral("mizuoiri.txt"));
    const QStringList items = {u"天気"_qs, GetParam().text, QStringLiteral("GitHub")};
    saveSearchHistory(file, items);
    EXPECT_EQ(readBytes(file).startsWith(kBomUtf8), wantsUtf8());
    EXPECT_EQ(loadSearchHistory(file), items);
}

// A settings file read in code page 932 stays so while its texts fit, and
// turns UTF-8 with its mark when a text set no longer does; a file read as
// UTF-8 stays UTF-8 whatever it holds.
TEST_P(TextThroughFiles, SettingsFileKeepsTheText)
{
    const QString file = path(QStringLiteral("vuvure.ini"));
    writeBytes(file, "[FHTML]\r\nKAIGYO=1\r\n");
    {
        IniFile ini(file);
        ini.writeString(QStringLiteral("FHTML"), QStringLiteral("TITLE"), GetParam().text);
        ini.writeString(GetParam().text, GetParam().text, QStringLiteral("v"));
        ini.UpdateFile();
    }
    EXPECT_EQ(readBytes(file).startsWith(kBomUtf8), wantsUtf8());
    const IniFile again(file);
    EXPECT_EQ(again.readString(QStringLiteral("FHTML"), QStringLiteral("TITLE"), {}), GetParam().text);
    EXPECT_EQ(again.readString(GetParam().text, GetParam().text, {}), QStringLiteral("v"));
    EXPECT_EQ(again.readInteger(QStringLiteral("FHTML"), QStringLiteral("KAIGYO"), 0), 1);

    writeBytes(file, kBomUtf8 + "[FHTML]\r\n");
    {
        IniFile ini(file);
        ini.writeString(QStringLiteral("FHTML"), QStringLiteral("TITLE"), GetParam().text);
        ini.UpdateFile();
    }
    EXPECT_TRUE(readBytes(file).startsWith(kBomUtf8));
    EXPECT_EQ(IniFile(file).readString(QStringLiteral("FHTML"), QStringLiteral("TITLE"), {}), GetParam().text);
}

// The page says in its head the charset it is written in, and the link
// and the page title read back from its bytes as they were given.
TEST_P(TextThroughFiles, HtmlPageDeclaresItsCharsetAndKeepsTheText)
{
    const QString& text = GetParam().text;
    const QString file = path(QStringLiteral("page.html"));
    const QString url = QStringLiteral("https://example.org/") + text;
    writeHtmlPage(file, {{text, url}}, HtmlPageOptions{text, u"全て"_qs, 0, 1});

    const QByteArray bytes = readBytes(file);
    EXPECT_EQ(bytes.startsWith(kBomUtf8), wantsUtf8());
    const QStringList lines = decodeText(bytes).lines;
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[1], QStringLiteral("<META http-equiv=\"Content-Type\" content=\"text/html; charset=%1\">")
                            .arg(wantsUtf8() ? u"UTF-8"_qs : u"Shift_JIS"_qs));
    EXPECT_EQ(lines[2], QStringLiteral("<TITLE>") + text + QStringLiteral("</TITLE>"));
    EXPECT_EQ(lines[5], QStringLiteral("<A HREF=\"%1\" target=\"_self\">%2</A><BR>").arg(url, text));
}

INSTANTIATE_TEST_SUITE_P(Scripts, TextThroughFiles,
                         testing::Values(TextCase{"Japanese", u"東京の天気 ﾆｭｰｽ"_qs, true},
                                         TextCase{"FullWidthTildeOfTheCodePage", u"10時～11時"_qs, true},
                                         TextCase{"Accents", u"Café Müller"_qs, false},
                                         TextCase{"Hangul", u"한국어 뉴스"_qs, false},
                                         TextCase{"SimplifiedChinese", u"简体中文"_qs, false},
                                         TextCase{"EmojiSurrogatePair", u"Sushi 🍣"_qs, false},
                                         TextCase{"CombiningMark", u"Cafe\u0301"_qs, false},
                                         TextCase{"WaveDashByBestFitOnly", u"10時〜11時"_qs, false},
                                         TextCase{"MinusSignByBestFitOnly", u"気温 −5℃"_qs, false},
                                         TextCase{"YenSignByBestFitOnly", u"¥100"_qs, false}),
                         NamedByField());

// A store whose texts all fit code page 932 is written exactly as it always
// was: no mark, the code page's own bytes (NEC and IBM extensions too), the
// control codes 7F, 1A, 1C as themselves, CR LF after every line.
TEST(CodePage932Store, IsWrittenByteForByteAsBefore)
{
    TSM store;
    Entry a;
    a[field::Title] = u"東京の天気"_qs;
    a[field::FilePath] = u"/fav/ﾆｭｰｽ/天気.url"_qs;
    a[field::Url] = u"https://tenki.jp/?a=1&b=～"_qs;
    a[field::Color] = u"clWindow"_qs;
    a[field::Updated] = u"2024/01/02 03:04"_qs;
    a[field::Weekday] = u"月"_qs;
    a[field::Folder] = u"ﾆｭｰｽ"_qs;
    a[field::Special] = u"*"_qs;
    Entry b;
    b[field::Title] = u"①髙﨑－∥￢ⅰ"_qs;
    b[field::FilePath] = u"/fav/a.url"_qs;
    b[field::Url] = QString::fromUtf16(u"ftp://x/\x7f\x1a\x1c");
    b[field::Color] = u"$00FF8040"_qs;
    store.appendEntry(a);
    store.appendEntry(b);

    const QByteArray expected = QByteArray::fromHex(
        "938c8b9e82cc93568b430d0a2f6661762fc6adb0bd2f93568b432e75726c0d0a68747470733a2f2f74656e6b692e6a702f3f61"
        "3d3126623d81600d0a636c57696e646f770d0a323032342f30312f30322030333a30340d0a8c8e0d0ac6adb0bd0d0a0d0a2a0d"
        "0a0d0a8740fbfcfab1817c816181cafa400d0a2f6661762f612e75726c0d0a6674703a2f2f782f7f1a1c0d0a24303046463830"
        "34300d0a0d0a0d0a0d0a0d0a0d0a0d0a");
    EXPECT_EQ(dataFileBytes(store), expected);

    TSM loaded;
    loadDataBytes(loaded, expected);
    EXPECT_EQ(loaded.field(1, field::Title), b[field::Title]);
    EXPECT_EQ(loaded.field(0, field::Url), a[field::Url]);
}

}  // namespace
