#pragma once
// Handlers run inside a guard: an error that a command does not handle
// itself is shown in the error box, and the program goes on.
#include <functional>

void guarded(const std::function<void()>& handler);

// Shows the hourglass cursor and puts the previous one back on every exit path.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};
