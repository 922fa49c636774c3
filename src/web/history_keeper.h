#pragma once
// The link history's life, for the window and the command line alike: read
// on first use, a run's answers recorded, the addresses no entry holds any
// more dropped, and the file saved, each with the same words to the user.
#include "store/tsm.h"
#include "web/link_history.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

// Said when a run got no answer from any site and is not recorded.
inline const QString kNoAnswerRecordedText =
    QStringLiteral("どのサイトからも応答がありません (ネットワークの接続を確認して下さい)。履歴には記録しません");

// How a verdict's dead state is named, in the window and on the terminal;
// empty for DeadState::None.
QString deadStateText(DeadState dead);

class HistoryKeeper {
public:
    // path: the history file. tell: where what the user should know goes
    // (a damaged file set aside, a run not recorded).
    HistoryKeeper(QString path, std::function<void(const QString& message)> tell);

    // The history, read from its file on first use.
    LinkHistory& history();

    // Records the run's answers at linkClockNow(), drops the addresses no
    // entry of store holds and saves the file (AppError when it cannot be
    // written). A run without answers changes nothing; a run in which no
    // site answered is told and not recorded. True when recorded.
    bool recordRun(const std::vector<RunAnswer>& answers, const TSM& store);
    // Drops the addresses no entry of store holds and saves the file
    // (AppError when it cannot be written); what a look-up added is kept so.
    void save(const TSM& store);

private:
    QString path_;
    std::function<void(const QString&)> tell_;
    std::optional<LinkHistory> history_;
    bool canSave_ = true;
};
