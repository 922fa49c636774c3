// libFuzzer target for the settings file vuvure.ini: any bytes read (the
// encoding told by the byte-order mark, code page 932 without one) and are
// written back in the same encoding, bytes that decode to nothing kept as
// they were (so no names merge); what is read again is the same, strictly,
// and writes the same bytes again. A key written through the file's own
// calls reads back with its value, in code page 932 while it fits, in
// UTF-8 with its mark when it does not.
#include "fuzz_targets.h"
#include "scratch_folder.h"
#include "platform/app_error.h"
#include "store/ini_file.h"

#include <cstdlib>

namespace {

// The last line of the input as a value a user could set: one line, no
// blanks at its ends (the reader trims spaces and tabs, as the format has
// always done), and no byte that decoded to nothing (such a value reads as
// U+FFFD; a caller never sets one).
QString valueFrom(const QStringList& lines)
{
    if (lines.isEmpty())
        return QStringLiteral("v");
    QString value = lines.last();
    while (!value.isEmpty() && (value.front() == u' ' || value.front() == u'\t'))
        value.remove(0, 1);
    while (!value.isEmpty() && (value.back() == u' ' || value.back() == u'\t'))
        value.chop(1);
    return value;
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
        if (again.toLines() != read)
            std::abort();  // what was written does not read back
        again.UpdateFile();
        if (readFileBytes(path) != written)
            std::abort();  // the written form keeps changing

        const QString value = valueFrom(decodeText(bytes).lines);
        again.writeString(QStringLiteral("OPT"), QStringLiteral("FuzzKey"), value);
        again.UpdateFile();
        const IniFile third(path);
        if (third.readString(QStringLiteral("OPT"), QStringLiteral("FuzzKey"), QStringLiteral("(none)")) != value)
            std::abort();  // a written key does not read back
        const bool nowUtf8 = ini.encoding() == TextEncoding::Ansi && !ansiHolds(value);
        if (third.encoding() != (nowUtf8 ? TextEncoding::Utf8Bom : ini.encoding()))
            std::abort();  // code page 932 kept for a text it cannot hold, or left without need
        return written + '\0' + readFileBytes(path);
    } catch (const AppError&) {
        // Only a value with a line break or NUL may be refused; the last
        // line of decoded text has neither.
        std::abort();
    }
}
