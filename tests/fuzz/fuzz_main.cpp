// The libFuzzer entry of one target, named by VUVURE_FUZZ_TARGET: every
// input is read and written in memory, through the same calls that read
// and write files, so no input costs a system call.
#include "fuzz_targets.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

const FuzzTarget& thisTarget()
{
    for (const FuzzTarget& target : fuzzTargets()) {
        if (std::strcmp(target.name, VUVURE_FUZZ_TARGET) == 0)
            return target;
    }
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const FuzzTarget& target = thisTarget();
    static MemoryFiles files;
    files.clear();
    target.run(QByteArrayView(data, qsizetype(size)), QStringLiteral("/fuzz"));
    return 0;
}
