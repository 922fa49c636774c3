#pragma once
// The editing commands of the list: deleting entries (and, on request, their
// shortcut files), changing a title, moving a shortcut to another folder of
// the Favorites, and deleting Favorites folders into the trash.
#include <QObject>
#include <QString>

class CommandContext;

class EditCommands : public QObject {
    Q_OBJECT
public:
    // Binds POP_DELETE, POP_TL_CHG, POP_FOL_M and MN_FOL_DEL, and the
    // Delete key of the list.
    explicit EditCommands(CommandContext& context, QObject* parent = nullptr);

    // The Delete key reaches this through the Edit menu wherever the focus
    // is, so it acts by the focus: in the search box it deletes the
    // selection or the character after the caret there; in the list it
    // deletes the selected entries; anywhere else it does nothing.
    void POP_DELETEClick();
    // A key pressed in the list: Delete, with any modifiers, deletes.
    void ListView1KeyDown(int key, Qt::KeyboardModifiers shift);
    void POP_TL_CHGClick();
    void POP_FOL_MClick();
    void MN_FOL_DELClick();

private:
    void deleteSelectedEntries();

    CommandContext& w_;
};
