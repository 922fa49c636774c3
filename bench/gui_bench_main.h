#pragma once
// What a GUI benchmark keeps for the whole run (a window shared by its
// benchmarks) is let go through atBenchEnd, while the application still
// exists: a widget outliving QApplication crashes the process at exit.
#include <functional>

void atBenchEnd(std::function<void()> cleanup);
