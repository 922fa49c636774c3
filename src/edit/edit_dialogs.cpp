/*
 * Gives the editing dialogs their font by forwarding to japaneseFont.
 */
#include "edit/edit_dialogs.h"

#include "widgets/japanese_font.h"

#include <QFont>

namespace edit {

QFont dialogFont(int pixelSize)
{
    return japaneseFont(pixelSize);
}

}  // namespace edit
