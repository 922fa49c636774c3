// libFuzzer target for the change journal, two ways on every input:
// - the input as a journal file: read or refused whole, never past its
//   end, and what it reads (steps, the present, the records appended)
//   writes again into a journal that reads the same;
// - the input as steps of every kind with any texts, bytes, times and ids,
//   and records appended after them: whatever the writer writes, the
//   reader reads back the same, and cut anywhere in its appended records
//   it reads every record before the cut.
#include "commands/change_journal.h"
#include "fuzz_targets.h"
#include "scratch_folder.h"
#include "store/file_access.h"
#include "support/journal_steps.h"

#include <cstdlib>
#include <cstring>

namespace {

using journal::Record;

// The input taken apart piece by piece; past its end every piece is empty.
class Pieces {
public:
    explicit Pieces(QByteArrayView input) : input_(input) {}
    bool atEnd() const { return at_ >= input_.size(); }
    quint8 byte() { return atEnd() ? 0 : quint8(input_[at_++]); }
    quint64 number()
    {
        quint64 n = 0;
        const qsizetype size = std::min<qsizetype>(8, input_.size() - at_);
        if (size > 0)
            std::memcpy(&n, input_.data() + at_, size_t(size));
        at_ += std::max<qsizetype>(size, 0);
        return n;
    }
    QByteArray bytes()
    {
        const qsizetype wanted = byte();
        const qsizetype size = std::min<qsizetype>(wanted, std::max<qsizetype>(input_.size() - at_, 0));
        const QByteArray b = input_.sliced(at_, size).toByteArray();
        at_ += size;
        return b;
    }
    // Any UTF-16 units, lone surrogates and NULs among them.
    QString text()
    {
        const QByteArray b = bytes();
        return QString(reinterpret_cast<const QChar*>(b.constData()), b.size() / 2);
    }
    // A few ids, so that steps name the same entries.
    EntryId id()
    {
        const quint8 b = byte();
        return b == 0xff ? kNoEntry : b & 0x80 ? number() : EntryId(b & 7);
    }

private:
    QByteArrayView input_;
    qsizetype at_ = 0;
};

SharedEntry entryOf(Pieces& p)
{
    Entry fields;
    const quint16 present = quint16(p.byte() | (p.byte() << 8));
    for (int f = 0; f < field::Count; ++f)
        if (present & (1u << f))
            fields[size_t(f)] = p.text();
    return SharedEntry(fields);
}

Change changeOf(Pieces& p)
{
    Change c;
    c.kind = ChangeKind(p.byte() % (int(ChangeKind::FolderDeletion) + 1));
    for (int n = p.byte() % 3; n > 0; --n) {
        FileOperation op;
        op.kind = FileOperation::Kind(p.byte() % (int(FileOperation::Kind::Untrash) + 1));
        op.path = p.text();
        op.folder = p.text();
        op.bytes = p.bytes();
        if (p.byte() & 1)
            op.expected = p.bytes();
        if (p.byte() & 1)
            op.time = QDateTime::fromMSecsSinceEpoch(qint64(p.number() % 8'000'000'000'000));
        op.entry = p.id();
        // Only the trash's operations keep where the item lies there.
        if (op.kind == FileOperation::Kind::Trash || op.kind == FileOperation::Kind::Untrash)
            op.trashed = p.text();
        c.files.push_back(std::move(op));
    }
    for (int n = p.byte() % 4; n > 0; --n) {
        StoreStep s;
        s.kind = StoreStep::Kind(p.byte() % 4);
        for (int k = p.byte() % 4; k > 0; --k)
            s.edits.push_back({p.id(), int(qint8(p.byte())), p.text()});
        for (int k = p.byte() % 4; k > 0; --k)
            s.ids.push_back(p.id());
        for (int k = p.byte() % 3; k > 0; --k)
            s.placed.push_back({int(qint16(p.number())), p.id(), entryOf(p)});
        for (int k = p.byte() % 3; k > 0; --k)
            s.entries.push_back(entryOf(p));
        c.steps.push_back(std::move(s));
    }
    return c;
}

HistoryStep stepOf(Pieces& p)
{
    HistoryStep step;
    step.caption = p.text();
    step.forward = changeOf(p);
    step.reverse = changeOf(p);
    return step;
}

bool sameRecords(const std::vector<Record>& a, const std::vector<Record>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].kind != b[i].kind || a[i].layout != b[i].layout || !differenceOf(a[i].step, b[i].step).isEmpty())
            return false;
    return true;
}

bool sameSteps(const std::vector<HistoryStep>& a, const std::vector<HistoryStep>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!differenceOf(a[i], b[i]).isEmpty())
            return false;
    return true;
}

// A journal of the parsed contents again: the whole write as parsed, the
// appended records after it.
QByteArray rewritten(const journal::Parsed& parsed)
{
    QByteArray whole = journal::encodeRecord(parsed.snapshot);
    for (const HistoryStep& step : parsed.steps) {
        Record record;
        record.step = step;
        whole += journal::encodeRecord(record);
    }
    QByteArray out = journal::headerLine(journal::kHeaderBytes + whole.size()) + whole;
    for (const Record& record : parsed.appended)
        out += journal::encodeRecord(record);
    return out;
}

QByteArray readFileTarget(QByteArrayView input, const QString& folder)
{
    const QString path = scratchFile(folder, QStringLiteral("mizuoidata.journal"), input);
    QByteArray bytes;
    if (readWholeFile(path, journal::kMaxFileBytes, bytes).kind != platform::WholeFile::Read && !input.isEmpty())
        std::abort();
    const std::optional<journal::Parsed> parsed = journal::parseJournal(bytes);
    if (!parsed)
        return "refused";
    if (parsed->steps.size() > size_t(journal::kMaxSteps) || parsed->snapshot.present > parsed->steps.size() ||
        parsed->wholeBytes > input.size())
        std::abort();
    const QByteArray again = rewritten(*parsed);
    const std::optional<journal::Parsed> reread = journal::parseJournal(again);
    if (!reread || reread->cutShort || !sameSteps(reread->steps, parsed->steps) ||
        !sameRecords(reread->appended, parsed->appended) || reread->snapshot.present != parsed->snapshot.present)
        std::abort();  // what was read does not write back
    return again;
}

QByteArray writerTarget(QByteArrayView input)
{
    Pieces p(input);
    TSM store;
    for (int n = p.byte() % 4; n > 0; --n) {
        // The store holds single lines only.
        Entry fields = entryOf(p).fields();
        for (QString& text : fields)
            if (!isOneLine(text))
                text.clear();
        store.appendEntry(fields);
    }
    std::vector<HistoryStep> steps;
    for (int n = p.byte() % 5; n > 0; --n)
        steps.push_back(stepOf(p));
    const int present = int(p.byte()) % (int(steps.size()) + 1);
    const QByteArray whole = journal::wholeJournal(steps, present, store);

    // Appended records, undo and redo only where there is a step to take.
    std::vector<Record> appended;
    qsizetype size = qsizetype(steps.size()), at = present;
    QByteArray bytes = whole;
    while (!p.atEnd() && appended.size() < 8) {
        Record record;
        switch (p.byte() % 4) {
            case 0:
                record.kind = Record::Kind::Base;
                for (int n = p.byte() % 3; n > 0; --n)
                    record.layout.push_back({p.number(), quint32(p.byte())});
                break;
            case 1:
                record.kind = Record::Kind::Step;
                record.step = stepOf(p);
                size = at + 1;
                at = size;
                break;
            case 2:
                if (at == 0)
                    continue;
                record.kind = Record::Kind::Undo;
                --at;
                break;
            default:
                if (at == size)
                    continue;
                record.kind = Record::Kind::Redo;
                ++at;
                break;
        }
        bytes += journal::encodeRecord(record);
        appended.push_back(std::move(record));
    }
    QString why;
    const std::optional<journal::Parsed> read = journal::parseJournal(bytes, &why);
    if (!read || read->cutShort || !sameSteps(read->steps, steps) || int(read->snapshot.present) != present ||
        !sameRecords(read->appended, appended) || read->snapshot.stamp != journal::storeStamp(store) ||
        read->snapshot.layout != journal::layoutOf(store))
        std::abort();  // the reader refused or changed what the writer wrote

    // Cut in the appended records: every record before the cut reads.
    if (bytes.size() > whole.size()) {
        const qsizetype cut = whole.size() + qsizetype(p.number() % quint64(bytes.size() - whole.size()));
        const std::optional<journal::Parsed> cutRead = journal::parseJournal(bytes.first(cut));
        if (!cutRead || cutRead->appended.size() > appended.size() ||
            !sameRecords(cutRead->appended,
                         std::vector<Record>(appended.begin(), appended.begin() + qsizetype(cutRead->appended.size()))))
            std::abort();
        QByteArray rest = bytes.first(whole.size());
        for (const Record& record : cutRead->appended)
            rest += journal::encodeRecord(record);
        if (cut < rest.size() || (cut > rest.size()) != cutRead->cutShort)
            std::abort();  // a whole record before the cut was lost
    }
    return bytes;
}

}  // namespace

QByteArray fuzzChangeJournal(QByteArrayView input, const QString& folder)
{
    return readFileTarget(input, folder) + writerTarget(input);
}
