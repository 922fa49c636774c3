// The fetch-all commands of the main window: starting a run with its progress
// dialog, stopping it, the error option and clearing every excluded mark.
#include "fetch/fetch_commands.h"

#include "commands/command_context.h"
#include "commands/guard.h"
#include "commands/prompts.h"
#include "list/list_model.h"
#include "marks/entry_marks.h"

#include <QAction>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QTreeView>

#include <algorithm>

namespace {

QString zensyuQuestion()
{
    const QChar quote = QLatin1Char('"');
    return QStringLiteral(
               "リストに表示されているサイトの更新日時を取得しますか？\r\n\r\n"
               "これにより、リンク切れの有無を確認することができます。\r\n\r\n\r\n"
               "* エラーとなってもサイトは存在する場合があります\r\n\r\n"
               "* 対象外(*印)となったサイトは取得を行いません\r\n\r\n"
               "* サイト数が多い場合は時間がかかる場合があります。時間の短縮をする場合は、例えば") +
           quote + QStringLiteral("あ行") + quote + QStringLiteral("のみを表示して取得して下さい");
}

}  // namespace

FetchCommands::FetchCommands(CommandContext& context, QObject* parent)
    : QObject(parent),
      w_(context),
      run_([this](const FetchRow& row, const FetchTexts& texts, bool current) { applyResult(row, texts, current); })
{
    w_.bind(w_.menuItem(QStringLiteral("MN_ZENSYU")), [this](QAction*) { MN_ZENSYUClick(); });
    w_.bind(w_.menuItem(QStringLiteral("MN_ALL_TAIGAI")), [this](QAction*) { MN_ALL_TAIGAIClick(); });
    // A checkable item switches its own check mark when clicked; the option
    // is read when a run starts and saved at closing, so nothing else is done.
    w_.bind(w_.menuItem(QStringLiteral("MN_TAIGAI_ERR")), [](QAction*) {});
}

void FetchCommands::MN_TAIGAI_ERRClick()
{
    w_.menuItem(QStringLiteral("MN_TAIGAI_ERR"))->trigger();
}

void FetchCommands::MN_ZENSYUClick()
{
    if (w_.rows().rowCount() == 0) {
        prompts().warning(QStringLiteral("取得できる項目がありません"));
        return;
    }
    if (!prompts().confirm(zensyuQuestion()))
        return;
    w_.searchBox().setFocus();
    w_.listView().selectionModel()->clearSelection();

    const std::vector<ListRow>& rows = w_.rows().rows();
    // The total is what the workers will fetch, so the count ends at it.
    const int counted = int(std::count_if(rows.begin(), rows.end(),
                                          [](const ListRow& row) { return isFetched(row.fields[field::Excluded]); }));
    const QString errorMark = w_.menuItem(QStringLiteral("MN_TAIGAI_ERR"))->isChecked() ? markOn() : QString();
    run_.start(w_.window(), fetchRowsOf(rows), counted, errorMark);
}

void FetchCommands::applyResult(const FetchRow& row, const FetchTexts& texts, bool current)
{
    guarded([&] {
        // The row only while the list still holds it (a late result may
        // come after a rebuild); the entry by its FilePath in any case.
        const int r = w_.rows().findRow(row.id, row.index);
        if (r >= 0) {
            w_.rows().setField(r, field::Updated, texts.updated);
            w_.rows().setField(r, field::Excluded, texts.excluded);
            // The selection shows what the current run fetched.
            if (current)
                w_.listView().selectionModel()->select(w_.rows().index(r, 0),
                                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        const int entry = w_.store().findEntry(row.FilePath);
        if (entry >= 0) {
            w_.store().setField(entry, field::Updated, texts.updated);
            w_.store().setField(entry, field::Excluded, texts.excluded);
        }
    });
}

void FetchCommands::MN_ALL_TAIGAIClick()
{
    if (!prompts().confirm(
            QStringLiteral("対象外欄の * を外してリストのすべてのサイトを\r\n\r\n全取得の対象にしますか？")))
        return;
    WaitCursor wait;
    // The rows shown only; a row whose entry is gone keeps its mark.
    for (int r = 0; r < w_.rows().rowCount(); ++r) {
        if (w_.rows().row(r).fields[field::Excluded].isEmpty())
            continue;
        const int entry = w_.store().findEntry(w_.rows().row(r).fields[field::FilePath]);
        if (entry < 0)
            continue;
        w_.store().setField(entry, field::Excluded, QString());
        w_.rows().setField(r, field::Excluded, QString());
    }
}
