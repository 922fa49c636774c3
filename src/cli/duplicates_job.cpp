// --duplicates: the entries that point at the same page, group by group,
// and how many of them could go.
#include "cli/job_parts.h"
#include "cli/link_report.h"
#include "list/same_page.h"

#include <numeric>

int duplicatesJob(const QString& reportFile, const JobEnvironment& env, QTextStream& out, QTextStream& err)
{
    TSM store;
    DataFile dataFile = jobDataFile(env, err);
    if (!loadStore(store, dataFile, err))
        return ExitFailed;
    // Holds every entry number, 0 up to the count less one, so the whole store is compared.
    std::vector<int> all(size_t(store.entryCount()));
    std::iota(all.begin(), all.end(), 0);
    const DuplicateList list = SamePages().group(store, all);

    // A report on standard output keeps it to itself: the groups go aside.
    const bool reportToOut = reportFile == QLatin1String("-");
    QTextStream& text = reportToOut ? err : out;
    // The column names are in the order of the fields given to csvLine below; a change to one
    // needs the same change in the other.
    QByteArray csv = "address,title,folder,url,file\r\n";
    for (int g = 0; g < list.groupCount(); ++g) {
        const int from = list.groupStarts[size_t(g)];
        // A group ends where the next one starts, and the last ends with the list. With starts 0
        // and 2 and five entries, the groups are entries 0 to 1 and 2 to 4.
        const int to = g + 1 < list.groupCount() ? list.groupStarts[size_t(g + 1)] : int(list.entries.size());
        const QString& address = list.addresses[size_t(g)];
        text << address << '\n';
        for (int i = from; i < to; ++i) {
            const int e = list.entries[size_t(i)];
            text << "  " << store.field(e, field::Title) << '\t' << store.field(e, field::Folder) << '\n';
            if (!reportFile.isEmpty())
                csv += csvLine({address, store.field(e, field::Title), store.field(e, field::Folder),
                                store.field(e, field::Url), store.field(e, field::FilePath)});
        }
    }
    const int entries = int(list.entries.size());
    text << "重複したページ: " << list.groupCount() << "組\n";
    text << "重複した項目: " << entries << "件\n";
    // One entry of each group stays, so five entries in two groups leave 3 that could go. The
    // flush puts the text out before the report is delivered.
    text << "減らせる項目: " << entries - list.groupCount() << "件\n" << Qt::flush;

    if (!reportFile.isEmpty() && !deliverReport(reportFile, csv, out, err))
        return ExitFailed;
    return ExitOk;
}
