/*
 * Escapes text for HTML in a single pass over the input, so the "&" of a reference just written is
 * not escaped again.
 */
#include "store/html_text.h"

namespace {

bool needsEscape(QStringView text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'&' || u == u'<' || u == u'>' || u == u'"')
            return true;
    }
    return false;
}

}  // namespace

QString htmlEscaped(const QString& text)
{
    if (!needsEscape(text))
        return text;
    QString out;
    // A guess at the growth, not a limit: each "&" adds four characters, so 16 covers four of
    // them, and beyond that the string grows by itself.
    out.reserve(text.size() + 16);
    for (QChar c : text) {
        switch (c.unicode()) {
            case u'&':
                out += QLatin1String("&amp;");
                break;
            case u'<':
                out += QLatin1String("&lt;");
                break;
            case u'>':
                out += QLatin1String("&gt;");
                break;
            case u'"':
                out += QLatin1String("&quot;");
                break;
            default:
                out += c;
        }
    }
    return out;
}
