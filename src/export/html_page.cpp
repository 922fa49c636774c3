#include "export/html_page.h"

#include "store/html_text.h"
#include "store/text_file.h"

QStringList htmlPageLines(const QList<HtmlLink>& rows, const HtmlPageOptions& options)
{
    // A stored choice above 1 selects the second item; below 0, none.
    const QString target = options.open == 0   ? QStringLiteral("self")
                           : options.open >= 1 ? QStringLiteral("blank")
                                               : QString();
    const QLatin1String gap(options.kaigyo == 0 ? "<BR>" : "");
    const QString untitled = QStringLiteral("（タイトルなし）");

    QStringList lines;
    lines.reserve(rows.size() + 6);
    lines << QStringLiteral("<HTML><HEAD>");
    // Filled in below, once the texts tell which encoding the page needs.
    lines << QString();
    QString title = QStringLiteral("<TITLE>");
    title += htmlEscaped(options.pageTitle);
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
        line += htmlEscaped(row.url);
        line += afterUrl;
        line += htmlEscaped(row.title.isEmpty() ? untitled : row.title);
        line += afterText;
        line += gap;
        lines << line;
    }
    lines << QStringLiteral("</BODY></HTML>");
    lines[1] = QStringLiteral("<META http-equiv=\"Content-Type\" content=\"text/html; charset=%1\">")
                   .arg(fitsAnsi(lines) ? QLatin1String("Shift_JIS") : QLatin1String("UTF-8"));
    return lines;
}

void writeHtmlPage(const QString& path, const QList<HtmlLink>& rows, const HtmlPageOptions& options)
{
    // The head's charset and the writer decide alike: code page 932 while
    // every text fits it, otherwise UTF-8.
    writeTextFile(path, htmlPageLines(rows, options), TextEncoding::Ansi);
}
