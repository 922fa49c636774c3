#pragma once
// The small HTML page of links that the export writes from the list's rows.
#include <QList>
#include <QString>
#include <QStringList>

// One list row as the page needs it: its caption and its address.
struct HtmlLink {
    QString title;
    QString url;
};

struct HtmlPageOptions {
    QString pageTitle;     // text of the TITLE element
    QString rangeCaption;  // caption of the active tab, named in the range line
    // The radio groups' choices as stored: 0 and 1 choose an item, above 1
    // counts as 1, below 0 as nothing chosen.
    int open = 0;    // 0 target _self, 1 _blank, none: the underscore alone
    int kaigyo = 0;  // 0 a <BR> gap after every link, otherwise none
};

// The page's lines, without line ends: head (with the charset it is
// written in: Shift_JIS while every text fits code page 932, otherwise
// UTF-8), range line, one link line per row in the order given, end. &, <,
// > and " in the page title, addresses and link texts become character
// references; a row without caption is linked as "（タイトルなし）".
QStringList htmlPageLines(const QList<HtmlLink>& rows, const HtmlPageOptions& options);
// The page written in code page 932, or in UTF-8 with its mark when a text
// does not fit the code page, with CR LF after every line, replacing the
// file whole; throws AppError when it cannot be written.
void writeHtmlPage(const QString& path, const QList<HtmlLink>& rows, const HtmlPageOptions& options);
