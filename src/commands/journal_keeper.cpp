#include "commands/journal_keeper.h"

#include "commands/change_history.h"
#include "platform/app_error.h"
#include "platform/platform.h"
#include "store/tsm.h"

JournalKeeper::JournalKeeper(QString path, TSM& store, ChangeHistory& history, Warn warn, ChangeJournal::Clock clock)
    : journal_(std::move(path), std::move(clock)), store_(store), history_(history), warn_(std::move(warn))
{
    listener_ = history_.listen([this](ChangeHistory::Event event, const HistoryStep* step) {
        // What the history takes from the journal is there already.
        if (reading_ || !step)
            return;
        switch (event) {
            case ChangeHistory::Event::Recorded:
                tryTo([&] { journal_.appendStep(*step, store_); });
                break;
            case ChangeHistory::Event::Undone:
                tryTo([&] { journal_.appendUndo(*step, store_); });
                break;
            case ChangeHistory::Event::Redone:
                tryTo([&] { journal_.appendRedo(*step, store_); });
                break;
            case ChangeHistory::Event::Reset:
                break;
        }
    });
}

JournalKeeper::~JournalKeeper()
{
    history_.stopListening(listener_);
}

bool JournalKeeper::mayHoldSteps() const
{
    return !read_ && platform::fileExists(journal_.path());
}

void JournalKeeper::ensureRead()
{
    if (read_)
        return;
    read_ = true;
    if (platform::fileExists(journal_.path()))
        takeHistory(nullptr);
}

std::optional<QString> JournalKeeper::replayAfterCrash()
{
    if (read_ || !journal_.hasAppended())
        return std::nullopt;
    read_ = true;
    ReplayOutcome outcome;
    if (!takeHistory(&outcome) || (outcome.replayed == 0 && outcome.skipped == 0))
        return std::nullopt;
    QString text = QStringLiteral("前回は変更を保存する前に終わっていたので、保存されていなかった %1 件の変更を戻しました。")
                       .arg(outcome.replayed);
    if (outcome.skipped > 0)
        text += QStringLiteral("\r\n(項目が無くなっていた %1 件は除きました)").arg(outcome.skipped);
    return text;
}

bool JournalKeeper::takeHistory(ReplayOutcome* replay)
{
    JournalRead read;
    try {
        read = journal_.read(store_);
    } catch (const AppError& e) {
        warn_(e.message());
        return false;
    }
    if (!read.warning.isEmpty())
        warn_(read.warning);
    // Records appended after the last whole write are replayed only at
    // start; later the store is no longer the one they were written for.
    if (replay)
        *replay = replayJournal(read, store_);
    reading_ = true;
    history_.restore(std::move(read.history.steps), read.history.present);
    reading_ = false;
    return true;
}

void JournalKeeper::saved()
{
    // A journal not read yet still holds what earlier runs left; this run
    // added nothing to it unless it was read.
    if (!read_)
        return;
    tryTo([&] { journal_.writeWhole(history_.steps(), history_.present(), store_); });
}

void JournalKeeper::tryTo(const std::function<void()>& write)
{
    // The change itself is done and the data file is the safe copy: a
    // journal that cannot be written costs the way back, said once.
    try {
        write();
    } catch (const AppError& e) {
        if (!toldFailure_)
            warn_(e.message() + QStringLiteral("\r\n変更の履歴を残せないため、閉じた後は元に戻せません。"));
        toldFailure_ = true;
    }
}
