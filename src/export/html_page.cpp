#include "export/html_page.h"

#include "store/text_file.h"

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

// Appends text with its four markup characters as character references.
void appendEscaped(QString& out, const QString& text)
{
    if (!needsEscape(text)) {
        out += text;
        return;
    }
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
}

}  // namespace

QStringList htmlPageLines(const QList<HtmlLink>& rows, const HtmlPageOptions& options)
{
    // A stored choice above 1 selects the second item; below 0, none.
    const QString target = options.open == 0   ? QStringLiteral("self")
                           : options.open >= 1 ? QStringLiteral("blank")
                                               : QString();
    const QLatin1String gap(options.kaigyo == 0 ? "<BR>" : "");
    const QString untitled = QStringLiteral("（タイトルなし）");

    QStringList lines;
    lines.reserve(rows.size() + 5);
    lines << QStringLiteral("<HTML><HEAD>");
    QString title = QStringLiteral("<TITLE>");
    appendEscaped(title, options.pageTitle);
    title += QLatin1String("</TITLE>");
    lines << title;
    lines << QStringLiteral("</HEAD><BODY>");
    lines << QStringLiteral("■出力範囲■ ") + options.rangeCaption + QLatin1String("<BR>");

    const QLatin1String beforeUrl("<A HREF=\"");
    const QString afterUrl = QLatin1String("\" target=\"_") + target + QLatin1String("\">");
    const QLatin1String afterText("</A><BR>");
    // Room for the pieces and a few character references, so that most
    // lines are built without growing.
    const qsizetype fixedSize = beforeUrl.size() + afterUrl.size() + afterText.size() + gap.size() + 16;
    for (const HtmlLink& row : rows) {
        QString line;
        line.reserve(fixedSize + row.url.size() + row.title.size());
        line += beforeUrl;
        appendEscaped(line, row.url);
        line += afterUrl;
        appendEscaped(line, row.title.isEmpty() ? untitled : row.title);
        line += afterText;
        line += gap;
        lines << line;
    }
    lines << QStringLiteral("</BODY></HTML>");
    return lines;
}

void writeHtmlPage(const QString& path, const QList<HtmlLink>& rows, const HtmlPageOptions& options)
{
    writeTextFile(path, htmlPageLines(rows, options), TextEncoding::Ansi);
}
