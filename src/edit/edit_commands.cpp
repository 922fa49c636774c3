/*
 * Connects the editing menu items and the list's Delete key to the commands that delete entries,
 * change a title, move an entry's file and delete folders. The commands on entries take the rows
 * selected at that moment, check them, and ask the user before anything is changed. The work
 * itself is done by functions in edit, which are handed w_.changes() along with what they act on.
 * A cancelled dialog ends the command with nothing changed.
 */
#include "edit/edit_commands.h"

#include "commands/command_context.h"
#include "commands/guard.h"
#include "commands/prompts.h"
#include "edit/edit_texts.h"
#include "edit/entry_deletion.h"
#include "edit/entry_edits.h"
#include "web/favorite_files.h"
#include "edit/folder_browser.h"
#include "edit/tf_fol.h"
#include "edit/tf_ie_err.h"
#include "edit/tf_kaku.h"
#include "edit/title_input.h"
#include "list/list_model.h"
#include "platform/platform.h"

EditCommands::EditCommands(CommandContext& context, QObject* parent) : QObject(parent), w_(context)
{
    const auto item = [this](const char* name) { return w_.menuItem(QString::fromLatin1(name)); };
    w_.bind(item("POP_DELETE"), [this](QAction*) { POP_DELETEClick(); });
    w_.bind(item("POP_TL_CHG"), [this](QAction*) { POP_TL_CHGClick(); });
    w_.bind(item("POP_FOL_M"), [this](QAction*) { POP_FOL_MClick(); });
    w_.bind(item("MN_FOL_DEL"), [this](QAction*) { MN_FOL_DELClick(); });
    // A plain Delete is the Edit menu's shortcut and never arrives here;
    // with Shift, Ctrl or Alt held it does.
    w_.onListKey([this](int key, Qt::KeyboardModifiers modifiers) {
        // Other keys return false and run no command here.
        if (key != Qt::Key_Delete)
            return false;
        guarded([&] { ListView1KeyDown(key, modifiers); });
        return true;
    });
}

// The modifiers are ignored, so Shift+Delete does the same as the menu item.
void EditCommands::ListView1KeyDown(int key, Qt::KeyboardModifiers)
{
    if (key == Qt::Key_Delete)
        POP_DELETEClick();
}

void EditCommands::POP_DELETEClick()
{
    // The focus decides what Delete means: in the search box it edits the text and leaves the
    // entries alone, in the list it deletes entries, and anywhere else it does nothing.
    if (w_.searchHasFocus()) {
        w_.deleteInSearchText();
        return;
    }
    if (w_.listHasFocus())
        deleteSelectedEntries();
}

void EditCommands::deleteSelectedEntries()
{
    const std::vector<int> selected = w_.selectedRows();
    if (selected.empty()) {
        prompts().warning(kSelectAnItemText);
        return;
    }

    // Declared outside the block because the dialog is destroyed at the block's end, before the
    // wait cursor appears and the deletion starts; the answer has to outlive it.
    bool deleteFiles = false;
    {
        TF_KAKU kaku(w_.dialogParent());
        kaku.setDeletionTexts(int(selected.size()), w_.rows().row(selected.front()).fields[field::Title]);
        if (kaku.exec() != QDialog::Accepted)
            return;
        deleteFiles = kaku.deleteFiles();
    }

    // Both objects must stay named locals: they last until the method returns and so span the
    // whole deletion, where a temporary would end at once.
    WaitCursor wait;
    const ListHold hold(w_);

    edit::FileDeletion files;
    files.deleteFiles = deleteFiles;
    // Runs from inside deleteEntries, so a failure is shown while the deletion is still under way,
    // and what the dialog returns goes back to deleteEntries.
    files.reportFailure = [this](const QString& title) { return TF_IE_ERR::report(w_.dialogParent(), title); };
    edit::deleteEntries(w_.changes(), w_.store(), w_.rows(), selected, files);
}

void EditCommands::POP_TL_CHGClick()
{
    const std::vector<int> selected = w_.selectedRows();
    // No selection and several rows get the same message; front() below relies on there being
    // exactly one.
    if (selected.size() != 1) {
        prompts().warning(QString::fromUtf8(edit::kSelectOneRowText));
        return;
    }
    const int row = selected.front();
    // Built from the column's header text, so the caption follows the header's wording.
    const QString caption =
        w_.rows().headerData(field::Title, Qt::Horizontal, Qt::DisplayRole).toString() + QStringLiteral("の変更");
    QString title;
    if (!TitleInputBox::ask(w_.dialogParent(), caption, w_.rows().row(row).fields[field::Title], title))
        return;
    // Without an entry nothing changes and nothing is written.
    edit::changeEntryTitle(w_.changes(), w_.store(), w_.rows(), row, title);
}

void EditCommands::POP_FOL_MClick()
{
    const std::vector<int> selected = w_.selectedRows();
    if (selected.size() != 1) {
        prompts().warning(QString::fromUtf8(edit::kSelectOneRowText));
        return;
    }
    const int row = selected.front();
    const ListRow& shown = w_.rows().row(row);
    // row is a position in the list and entry one in the store, and the two are not
    // interchangeable: changeEntryTitle takes the row, moveEntryFile the entry. A negative result
    // means there is no entry to move, and the command ends without a message.
    const int entry = w_.store().entryActedOn(shown.entryId);
    if (entry < 0)
        return;
    // Tested before the browser opens, so the user is not asked for a target when there is no file
    // to move.
    if (!shortcut_files::fileExistsAt(w_.store().field(entry, field::FilePath))) {
        prompts().warning(QString::fromUtf8(edit::kMoveImpossibleText));
        return;
    }
    // The same path serves as the browser's root and as the Favorites folder given to
    // moveEntryFile, so both go by one lookup.
    const QString favorites = platform::GetSpPath(platform::CSIDL_FAVORITES);
    if (favorites.isEmpty()) {
        // No folder to choose from: the browser would have no root.
        prompts().warning(noFavoritesFolderText());
        return;
    }
    const QString chosen =
        FolderBrowser::browse(w_.dialogParent(), favorites, edit::moveBrowserText(shown.fields[field::Folder]));
    if (chosen.isEmpty())
        return;
    // A refusal (a file of that name there, a file outside the Favorites)
    // and a failure of the system read alike; nothing has changed then.
    if (!edit::moveEntryFile(w_.changes(), w_.store(), entry, chosen, favorites))
        prompts().warning(QString::fromUtf8(edit::kMoveFailedText));
}

void EditCommands::MN_FOL_DELClick()
{
    // Does not depend on the selection; the Favorites path is looked up anew at each click.
    edit::openFolderDeletion(w_.dialogParent(), platform::GetSpPath(platform::CSIDL_FAVORITES), w_.changes());
}
