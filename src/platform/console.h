#pragma once
// The terminal side of command-line jobs: whether a stream is a terminal,
// and Ctrl+C turned into a flag that a job looks at.
#include <atomic>
#include <cstdio>

namespace platform {

bool isTerminal(std::FILE* stream);

// While it lives, the first interrupt (Ctrl+C) or termination request only
// raises the flag, so that a job can stop its work and keep what it did; a
// second one ends the program as usual. One at a time.
class InterruptFlag {
public:
    InterruptFlag();
    ~InterruptFlag();
    InterruptFlag(const InterruptFlag&) = delete;
    InterruptFlag& operator=(const InterruptFlag&) = delete;

    const std::atomic<bool>& raised() const;
};

}  // namespace platform
