#pragma once
// Text placed in the HTML files the program writes (the page of links, the
// bookmark file): both quote their attributes with '"'.
#include <QString>

// text with & < > and " as character references; the text itself, shared,
// when it holds none of them.
QString htmlEscaped(const QString& text);
