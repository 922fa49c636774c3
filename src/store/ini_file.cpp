#include "store/ini_file.h"

#include "platform/app_error.h"
#include "store/file_access.h"

#include <limits>
#include <optional>

namespace {

// Section and key names match without regard to case; a write to an existing one keeps the
// spelling first seen.
bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The value of an ASCII digit in base 10 or 16, or -1.
int digitValue(char16_t c, int base)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (base == 16 && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decimal with an optional sign, or hexadecimal after "0x"; nothing else, and
// nothing outside the range of int.
std::optional<int> parseInteger(QStringView text)
{
    int base = 10;
    bool negative = false;
    // A sign and "0x" exclude each other: "-0x10" loses its sign, is read in base 10 and fails at
    // the "x".
    if (text.startsWith(u"0x", Qt::CaseInsensitive)) {
        base = 16;
        text = text.sliced(2);
    } else if (text.startsWith(u'+') || text.startsWith(u'-')) {
        negative = text.front() == u'-';
        text = text.sliced(1);
    }
    // A bare "0x", "+" or "-" ends here, as does an empty value.
    if (text.isEmpty())
        return std::nullopt;
    // The negative side reaches one further: "-2147483648" is read, "2147483648" is not.
    // Hexadecimal has the positive limit, so "0xFFFFFFFF" is refused and does not become -1.
    const qint64 limit = qint64(std::numeric_limits<int>::max()) + (negative ? 1 : 0);
    qint64 value = 0;
    for (QChar c : text) {
        const int digit = digitValue(c.unicode(), base);
        if (digit < 0)
            return std::nullopt;
        // The check after each digit keeps value within the limit, so the next multiplication by
        // 16 cannot overflow 64 bits, however long the text.
        value = value * base + digit;
        if (value > limit)
            return std::nullopt;
    }
    return int(negative ? -value : value);
}

// Blanks are spaces and tabs, nothing else: a full-width space (U+3000) is
// part of a value. A blank just after a kept byte stays, since without it
// the byte could join what follows into another character.
QStringView trimmedBlanks(QStringView text)
{
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()) &&
           !(text.size() >= 2 && platform::isKeptByteAt(text, text.size() - 2)))
        text.chop(1);
    return text;
}

// A value as callers see it: a byte that decoded to nothing is U+FFFD;
// the file keeps the byte.
QString shownValue(const QString& value)
{
    QString shown = value;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (platform::isKeptByteAt(value, i))
            shown[i] = QChar::ReplacementCharacter;
    }
    return shown;
}

// The file has no escaping: a line break in a name or value would split it.
void checkSingleLine(const QString& text)
{
    if (!isOneLine(text))
        throw AppError(QStringLiteral("設定値に改行文字や NUL 文字は使えません。"));
}

}  // namespace

IniFile::IniFile(const QString& path) : path_(path)
{
    if (!fileIsThere(path))
        return;
    // Bytes that decode to nothing stay in names and values as they were,
    // so that two such names never become one and the file writes back as
    // it was read.
    TextContent content = readTextFile(path, platform::KeptBytes::AsBytes);
    encoding_ = content.encoding;
    Section* current = nullptr;
    for (const QString& raw : content.lines) {
        const QStringView line = trimmedBlanks(raw);
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']') && line.size() >= 2) {
            // A repeated header continues the section first seen under that name.
            current = &sectionFor(trimmedBlanks(line.sliced(1, line.size() - 2)).toString());
            continue;
        }
        if (!current)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            current->keys.push_back({line.toString(), QString(), true});
        else
            current->keys.push_back(
                {trimmedBlanks(line.first(eq)).toString(), trimmedBlanks(line.sliced(eq + 1)).toString(), false});
    }
}

const IniFile::Key* IniFile::find(const QString& section, const QString& key) const
{
    for (const Section& s : sections_) {
        if (!sameName(s.name, section))
            continue;
        // sectionFor keeps one section per name, so the search can end with this one. Of a key
        // given twice, the first counts here and in writeString; the second is still written back.
        for (const Key& k : s.keys) {
            if (!k.verbatim && sameName(k.name, key))
                return &k;
        }
        return nullptr;
    }
    return nullptr;
}

IniFile::Section& IniFile::sectionFor(const QString& section)
{
    for (Section& s : sections_) {
        if (sameName(s.name, section))
            return s;
    }
    // The new section may move the others in memory, so a reference from an earlier call must not
    // be used after this.
    sections_.push_back({section, {}});
    return sections_.back();
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    const Key* k = find(section, key);
    return k ? shownValue(k->value) : def;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const
{
    const Key* k = find(section, key);
    if (!k)
        return def;
    // The whole value must be a number: "12px" gives def, not 12.
    return parseInteger(k->value).value_or(def);
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const
{
    // Any number but 0 is true, so "2" is; a word such as "true" is no number and gives def.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    return find(section, key) != nullptr;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    // All three are checked before sectionFor can add a section, so a refused write changes
    // nothing.
    checkSingleLine(section);
    checkSingleLine(key);
    checkSingleLine(value);
    Section& s = sectionFor(section);
    for (Key& k : s.keys) {
        if (!k.verbatim && sameName(k.name, key)) {
            k.value = value;
            return;
        }
    }
    s.keys.push_back({key, value, false});
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList IniFile::toLines() const
{
    QStringList lines;
    for (const Section& s : sections_) {
        lines.append(QLatin1Char('[') + s.name + QLatin1Char(']'));
        // A verbatim line has its whole text in name; adding "=" would turn it into a key at the
        // next read.
        for (const Key& k : s.keys)
            lines.append(k.verbatim ? k.name : k.name + QLatin1Char('=') + k.value);
        // The blank line after a section is skipped on reading, so these do not pile up from one
        // rewrite to the next.
        lines.append(QString());
    }
    return lines;
}

void IniFile::UpdateFile() const
{
    writeTextFile(path_, toLines(), encoding_, platform::KeptBytes::AsBytes);
}
