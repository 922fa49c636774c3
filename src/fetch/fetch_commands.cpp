// The fetch-all commands of the main window.
#include "app/tf_main.h"

void TF_MAIN::bindFetchCommands()
{
}
