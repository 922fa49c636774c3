// libFuzzer target for the colour file reader: any bytes are either refused
// with a reason or read into a state; a state read once writes a file that
// reads again and writes the same bytes. Address and undefined-behaviour
// sanitizers catch any read past the input.
#include "colors/color_file.h"
#include "platform/app_error.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QString error;
    const auto state = decodeColorFile(QByteArrayView(data, qsizetype(size)), &error);
    if (!state) {
        if (error.isEmpty())
            std::abort();  // refused without a reason
        return 0;
    }
    try {
        const QByteArray written = encodeColorFile(*state);
        const auto again = decodeColorFile(written);
        if (!again || encodeColorFile(*again) != written)
            std::abort();  // what was read does not write back
    } catch (const AppError&) {
        std::abort();  // a file that reads could not be written back
    }
    return 0;
}
