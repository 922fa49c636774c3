// libFuzzer target for the colour file reader: any bytes are either refused
// with a reason or read into a state; a state read once writes a file that
// reads again and writes the same bytes. Address and undefined-behaviour
// sanitizers catch any read past the input.
#include "colors/color_file.h"
#include "store/own_file.h"
#include "fuzz_targets.h"
#include "scratch_folder.h"
#include "platform/app_error.h"

#include <cstdlib>

QByteArray fuzzColourFile(QByteArrayView input, const QString& folder)
{
    const QString path = scratchFile(folder, QStringLiteral("mzclor.dat"), input);
    QString error;
    const auto state = decodeColorFile(readFileBytes(path), &error);
    if (!state) {
        if (error.isEmpty())
            std::abort();  // refused without a reason
        return error.toUtf8();
    }
    try {
        OwnFile(path).write(encodeColorFile(*state));
        const QByteArray written = readFileBytes(path);
        const auto again = decodeColorFile(written);
        if (!again || encodeColorFile(*again) != written)
            std::abort();  // what was read does not write back
        return written;
    } catch (const AppError&) {
        std::abort();  // a file that reads could not be written back
    }
}
