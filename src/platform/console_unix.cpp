/*
 * Tests streams for being terminals, and swaps the SIGINT and SIGTERM handlers for one that raises
 * a process-wide flag until the object dies.
 */
#include "platform/console.h"

#include <csignal>
#include <unistd.h>

namespace platform {

namespace {

std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// A second live object would save onSignal here and lose the original handlers.
struct sigaction previousInt, previousTerm;

void onSignal(int)
{
    interrupted.store(true);
}

}  // namespace

bool isTerminal(std::FILE* stream)
{
    return ::isatty(::fileno(stream)) == 1;
}

InterruptFlag::InterruptFlag()
{
    // Cleared before the handlers go in, so that an early signal is not wiped out.
    interrupted.store(false);
    struct sigaction action {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    // The handler goes after its first signal: a second Ctrl+C ends the program.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, &previousInt);
    sigaction(SIGTERM, &action, &previousTerm);
}

InterruptFlag::~InterruptFlag()
{
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
}

const std::atomic<bool>& InterruptFlag::raised() const
{
    return interrupted;
}

}  // namespace platform
