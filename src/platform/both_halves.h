#pragma once
// Two halves of one piece of work at once: `second` on a thread of its own,
// `first` on the caller's. The thread is joined on every way out, and a
// failure there is thrown to the caller after the join.
#include <cstddef>
#include <exception>
#include <thread>

namespace platform {

// Work on fewer items than this is done on one thread: below it, starting
// the second thread costs more than it saves.
constexpr std::size_t kTwoThreadsFrom = 10'000;

template <typename First, typename Second>
void runBothHalves(First&& first, Second&& second)
{
    std::exception_ptr failure;
    {
        std::jthread other([&] {
            try {
                second();
            } catch (...) {
                failure = std::current_exception();
            }
        });
        first();
    }
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace platform
