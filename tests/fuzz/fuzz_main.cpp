// The libFuzzer entry of one target, named by VUVURE_FUZZ_TARGET: every
// input is read and written in memory, through the same calls that read
// and write files, so no input costs a system call. With
// VUVURE_FUZZ_FILES=1 in the environment the input goes through real files
// in /dev/shm instead, to compare the two.
#include "fuzz_targets.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

const FuzzTarget& thisTarget()
{
    for (const FuzzTarget& target : fuzzTargets()) {
        if (std::strcmp(target.name, VUVURE_FUZZ_TARGET) == 0)
            return target;
    }
    std::abort();
}

// The folder of real files, or empty for memory.
QString fileFolder()
{
    const char* files = std::getenv("VUVURE_FUZZ_FILES");
    if (!files || std::strcmp(files, "1") != 0)
        return {};
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/vuvure_fuzz_XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/vuvure_fuzz_XXXXXX"));
    if (!dir.isValid())
        std::abort();
    return dir.path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const FuzzTarget& target = thisTarget();
    static const QString folder = fileFolder();
    static const auto memory = folder.isEmpty() ? std::make_unique<MemoryFiles>() : nullptr;
    if (memory)
        memory->clear();
    target.run(QByteArrayView(data, qsizetype(size)), folder.isEmpty() ? QStringLiteral("/fuzz") : folder);
    return 0;
}
