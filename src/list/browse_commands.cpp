// Sorting, search, opening sites and view options of the main window.
#include "app/tf_main.h"

void TF_MAIN::bindBrowseCommands()
{
}
