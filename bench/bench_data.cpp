/*
 * Synthesises favorites data for the benchmarks and measures the process's memory. One random
 * generator, seeded with the entry count, is drawn from entry by entry. Its results are gathered
 * as a flat list of strings, a fixed run per entry, which the store takes over in one call. The
 * data file is that store turned into bytes, and the folder holding it is cached for later callers
 * with the same arguments.
 */
#include "bench_data.h"
#include "store/data_file.h"
#include "store/text_file.h"

#include <QStringList>
#include <QTemporaryDir>

#include <array>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace {

// Word pools that give titles the mix a Japanese user's favorites have:
// hiragana, katakana, kanji, half-width katakana, and Latin names.
constexpr std::array kJapaneseWords = {
    u"日本", u"東京", u"天気", u"ニュース", u"料理", u"旅行", u"地図", u"辞書", u"銀行",
    u"新聞", u"大阪", u"京都", u"野球", u"映画", u"音楽", u"おすすめ", u"まとめ",
    u"のんびり", u"やさしい", u"レシピ", u"ブログ", u"ショッピング", u"ゲーム", u"ホテル",
    u"ﾆｭｰｽ", u"ｶﾞｲﾄﾞ", u"ﾎｰﾑ", u"ﾗﾝｷﾝｸﾞ",
};
constexpr std::array kLatinWords = {
    u"GitHub", u"Qt Documentation", u"Stack Overflow", u"Wikipedia", u"Google Maps",
    u"YouTube", u"cppreference", u"Debian Wiki", u"BBC News", u"Amazon", u"CMake Manual",
};
constexpr std::array kFolders = {
    u"ニュース", u"技術", u"料理", u"旅行", u"Linux", u"買い物", u"趣味", u"Tools",
};
constexpr std::array kWeekdays = {u"日", u"月", u"火", u"水", u"木", u"金", u"土"};

class Generator {
public:
    // The count is the seed, and addresses draw nothing, so stores of the same size get the same
    // titles and folders whatever their number of groups.
    explicit Generator(int entries) : random_(std::mt19937::result_type(entries)) {}

    // A number in [0, n); plain modulo keeps the sequence the same everywhere.
    int pick(int n) { return int(random_() % unsigned(n)); }
    bool chance(int percent) { return pick(100) < percent; }
    template <typename Pool>
    QString from(const Pool& pool)
    {
        return QString::fromUtf16(pool[pick(int(pool.size()))]);
    }

    // Titles as pages name themselves: a few words, often with the site's
    // name after a dash.
    QString title()
    {
        QString text;
        if (chance(50)) {
            // pick(4) gives 0 to 3, so a title has 3 to 6 words here.
            const int words = 3 + pick(4);
            for (int w = 0; w < words; ++w) {
                if (w > 0 && chance(30))
                    text += u'の';
                text += from(kJapaneseWords);
            }
        } else {
            text = from(kLatinWords);
            if (chance(40))
                text += u' ' + QString::number(pick(100));
            if (chance(50))
                text += u' ' + from(kLatinWords);
        }
        if (chance(70))
            text += QStringLiteral(" - ") + (chance(50) ? from(kLatinWords) : from(kJapaneseWords));
        return text;
    }

    QString updated()
    {
        // Years run from 2005 to 2023. Days stop at 28, so the date exists in every month,
        // February included.
        return QStringLiteral("%1/%2/%3 %4:%5")
            .arg(2005 + pick(19))
            .arg(1 + pick(12), 2, 10, QLatin1Char('0'))
            .arg(1 + pick(28), 2, 10, QLatin1Char('0'))
            .arg(pick(24), 2, 10, QLatin1Char('0'))
            .arg(pick(60), 2, 10, QLatin1Char('0'));
    }

private:
    std::mt19937 random_;
};

}  // namespace

namespace {

// The address of entry n: its own page, or one of three ways of writing
// the page of its group.
QString addressOf(int n, int groups)
{
    // With groups = 3, entries 20, 21 and 22 share the page of group 2, while 23 to 29 get their
    // own, as does 30, whose group 3 is past the end. With groups = 0 every entry has its own
    // page.
    const int group = n / 10;
    if (group >= groups || n % 10 > 2)
        return QStringLiteral("https://www.example%1.co.jp/path/%1").arg(n);
    switch (n % 10) {
        case 0:
            return QStringLiteral("https://www.example%1.co.jp/same/%1").arg(group);
        case 1:
            return QStringLiteral("http://WWW.Example%1.co.jp:80/same/%1#top").arg(group);
        default:
            return QStringLiteral("https://www.example%1.co.jp:443/same/%1").arg(group);
    }
}

}  // namespace

TSM makeStore(int entries, int groups)
{
    Generator gen(entries);
    QStringList lines;
    lines.reserve(qsizetype(entries) * field::Count);
    for (int n = 0; n < entries; ++n) {
        // Each draw moves the generator on, so adding, dropping or reordering one changes the data
        // that follows it.
        const QString title = gen.title();
        // One shortcut in ten lies directly in the Favorites folder.
        const QString folder = gen.chance(10) ? QString() : gen.from(kFolders);
        QString path = QStringLiteral("/home/user/Favorites/");
        if (!folder.isEmpty())
            path += folder + u'/';
        // The number n keeps paths distinct when titles repeat. The title goes in first, which
        // works because no pool word holds a percent sign that the second arg could take for a
        // marker.
        path += QStringLiteral("%1 %2.url").arg(title).arg(n);
        // Ten strings per entry, told apart only by position, so empty values must be added too or
        // all later ones would shift.
        lines << title << path
              << addressOf(n, groups)
              << QStringLiteral("clWindow") << gen.updated()
              << (gen.pick(8) == 0 ? gen.from(kWeekdays) : QString()) << folder
              << (gen.chance(5) ? QStringLiteral("*") : QString())
              << (gen.chance(5) ? QStringLiteral("*") : QString()) << QString();
    }
    TSM store;
    store.assignLines(std::move(lines));
    return store;
}

void writeDataFile(int entries, const QString& path, int groups)
{
    writeFileBytes(path, dataFileBytes(makeStore(entries, groups)));
}

QString dataDir(int entries, int groups)
{
    static std::map<std::pair<int, int>, std::unique_ptr<QTemporaryDir>> dirs;
    // The lookup inserts a null pointer for a new pair, which marks the folder as not yet made.
    // Later calls get the same folder, with whatever was left in it.
    auto& dir = dirs[{entries, groups}];
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        writeDataFile(entries, dir->filePath(QStringLiteral("mizuoidata.txt")), groups);
    }
    return dir->path();
}

double residentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            status >> kb;
            return kb / 1024.0;
        }
        // Skips the rest of the line, so the next key read is the first word of the following one.
        status.ignore(1 << 12, '\n');
    }
    // Reached when the file cannot be opened or has no such entry.
    return 0;
}
