/*
 * Keeps one in-memory copy of the link history, loaded by whichever call needs it first. Recording
 * and saving both work on that copy, so a later change to the file by others is overwritten at the
 * next save.
 */
#include "web/history_keeper.h"

#include <QDateTime>
#include <QSet>

QString deadStateText(DeadState dead)
{
    switch (dead) {
        case DeadState::Confirmed:
            return QStringLiteral("リンク切れ (確定)");
        case DeadState::Suspect:
            return QStringLiteral("リンク切れの疑い");
        case DeadState::None:
            break;
    }
    return {};
}

HistoryKeeper::HistoryKeeper(QString path, std::function<void(const QString&)> tell)
    : path_(std::move(path)), tell_(std::move(tell))
{
}

LinkHistory& HistoryKeeper::history()
{
    if (!history_) {
        LoadedHistory loaded = loadLinkHistory(path_, QDateTime::currentDateTime());
        history_ = std::move(loaded.history);
        // False when a damaged file could not be renamed; save() then leaves that file untouched.
        canSave_ = loaded.canSave;
        if (!loaded.warning.isEmpty() && tell_)
            tell_(loaded.warning);
    }
    return *history_;
}

bool HistoryKeeper::recordRun(const std::vector<RunAnswer>& answers, const TSM& store)
{
    if (answers.empty())
        return false;
    LinkHistory& kept = history();
    // The :: picks the free function, not this method; it returns false before adding any result.
    if (!::recordRun(kept, answers, linkClockNow())) {
        if (tell_)
            tell_(kNoAnswerRecordedText);
        return false;
    }
    save(store);
    return true;
}

void HistoryKeeper::save(const TSM& store)
{
    QSet<QString> listed;
    listed.reserve(store.entryCount());
    for (int e = 0; e < store.entryCount(); ++e)
        listed.insert(store.field(e, field::Url));
    LinkHistory& kept = history();
    // Addresses match by exact text, so an entry whose URL was edited loses its old results.
    kept.keepOnly([&](const QString& address) { return listed.contains(address); });
    if (canSave_)
        saveLinkHistory(kept, path_);
}
