/*
 * Builds a font from family names that Qt tries in order, full-width and Latin spellings alike.
 */
#include "widgets/japanese_font.h"

#include <QStringList>

QFont japaneseFont(int pixelSize)
{
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic"),
                      QStringLiteral("IPA Pゴシック")});
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    return font;
}
