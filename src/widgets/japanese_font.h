#pragma once
// The face the windows are laid out for: "ＭＳ Ｐゴシック", or its metric
// twin IPA P Gothic where it is missing.
#include <QFont>

// pixelSize 0 leaves the size as it is.
QFont japaneseFont(int pixelSize = 0);
