#pragma once
// The archive buttons of "リンク切れの一覧": looking the selected rows up in
// the web archive (30 days after the last look-up, or sooner when the user
// confirms), opening their copies, and changing their addresses to the
// copies. Nothing is asked or changed but by the user's command.
#include "fetch/archive_search.h"
#include "fetch/dead_links_dialog.h"

#include <QPointer>

#include <functional>
#include <vector>

class CommandContext;

class ArchiveCommands : public QObject {
    Q_OBJECT
public:
    // saveHistory writes the history after answers went into it.
    ArchiveCommands(CommandContext& context, LinkHistory& history, std::function<void()> saveHistory,
                    QObject* parent = nullptr);

    // Sets the dialog's archive actions; attach() once it exists.
    void fill(DeadLinksDialog::Actions& actions);
    // The dialog the look-up shows progress over and updates; a look-up in
    // progress stops when it closes.
    void attach(DeadLinksDialog* dialog);

    ArchiveSearch& search() { return search_; }

private:
    void find(const std::vector<DeadLinkRow>& rows);
    void openCopies(const std::vector<DeadLinkRow>& rows);
    void useCopies(const std::vector<DeadLinkRow>& rows);
    void ended(const std::vector<ArchiveTarget>& targets, const ArchiveRunOutcome& outcome);

    CommandContext& w_;
    LinkHistory& history_;
    std::function<void()> saveHistory_;
    QPointer<DeadLinksDialog> dialog_;
    ArchiveSearch search_;
};
