#pragma once
#include <QStringView>

// The kana-row tab (1 "あ" … 10 "わ", 11 "英数記号") of a title, by the code
// page 932 code of its first UTF-16 unit; 0 when it belongs to none.
int kanaTabOf(QStringView title);
// Whether title belongs to tab (1 to 11).
bool KanaRowOf(QStringView title, int tab);
