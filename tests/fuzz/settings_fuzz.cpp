// libFuzzer target for the settings file vuvure.ini: any bytes read (the
// encoding told by the byte-order mark, code page 932 without one) and are
// written back in the same encoding; what is read again is the same, a text
// the encoding cannot hold aside, whose written form then stays as it is.
// A key written through the file's own calls reads back with its value.
#include "fuzz_targets.h"
#include "scratch_folder.h"
#include "platform/app_error.h"
#include "store/ini_file.h"

#include <cstdlib>

namespace {

bool encodingHolds(const QStringList& lines, TextEncoding encoding)
{
    for (const QString& line : lines) {
        if (encoding == TextEncoding::Ansi ? !ansiHolds(line) : !QStringView(line).isValidUtf16())
            return false;
    }
    return true;
}

// The last line of the input as a value a user could set: one line, no
// blanks at its ends (the reader trims them, as the format has always done).
QString valueFrom(const QStringList& lines)
{
    return lines.isEmpty() ? QStringLiteral("v") : lines.last().trimmed();
}

}  // namespace

QByteArray fuzzSettings(QByteArrayView bytes, const QString& folder)
{
    const QString path = scratchFile(folder, QStringLiteral("vuvure.ini"), bytes);
    try {
        IniFile ini(path);
        const QStringList read = ini.toLines();
        ini.UpdateFile();
        const QByteArray written = readFileBytes(path);
        IniFile again(path);
        if (again.encoding() != ini.encoding())
            std::abort();  // the encoding changed on the way
        const bool held = encodingHolds(read, ini.encoding());
        if (held && again.toLines() != read)
            std::abort();  // what was written does not read back
        if (!held) {
            again.UpdateFile();
            if (readFileBytes(path) != written)
                std::abort();  // the written form keeps changing
        }

        const QString value = valueFrom(decodeText(bytes).lines);
        if (!encodingHolds({value}, ini.encoding()))
            return written;
        again.writeString(QStringLiteral("OPT"), QStringLiteral("FuzzKey"), value);
        again.UpdateFile();
        const IniFile third(path);
        if (third.readString(QStringLiteral("OPT"), QStringLiteral("FuzzKey"), QStringLiteral("(none)")) != value)
            std::abort();  // a written key does not read back
        return written + '\0' + readFileBytes(path);
    } catch (const AppError&) {
        // Only a value with a line break or NUL may be refused; the last
        // line of decoded text has neither.
        std::abort();
    }
}
