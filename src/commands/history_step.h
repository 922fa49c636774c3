#pragma once
// One step of the undo history: a change as it was carried out and the
// change that takes it back.
#include "commands/change_applier.h"

#include <QString>

struct HistoryStep {
    QString caption;  // what the step did, as the menu names it
    Change forward;   // the change as carried out, every id filled in
    Change reverse;   // takes it back
};
