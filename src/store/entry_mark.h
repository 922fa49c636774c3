#pragma once
// The text of a set special or excluded mark, the one every reader and
// writer of those fields compares with.
#include <QString>

inline QString markOn()
{
    return QStringLiteral("*");
}
