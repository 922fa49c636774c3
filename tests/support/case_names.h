#pragma once
// Names for the cases of parameterised tests, so that a case's name says
// what it holds ("Minus_5", not "Case3").
#include <QString>

#include <gtest/gtest.h>

#include <cctype>
#include <string>

// Names each case after the `name` field of its row.
struct NamedByField {
    template <class Row>
    std::string operator()(const testing::TestParamInfo<Row>& info) const
    {
        return info.param.name;
    }
};

// A name spelling out a text: ASCII letters and digits as they are, every
// other character by its name or code, parts joined by '_': "$ff" is
// "Dollar_ff", " 5" is "Space_5", "" is "Empty".
inline std::string nameOfText(const QString& text)
{
    if (text.isEmpty())
        return "Empty";
    std::string name;
    bool inWord = false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool letterOrDigit = u < 128 && std::isalnum(int(u));
        if (letterOrDigit && inWord) {
            name += char(u);
            continue;
        }
        if (!name.empty())
            name += '_';
        inWord = letterOrDigit;
        switch (u) {
            case u' ': name += "Space"; break;
            case u'$': name += "Dollar"; break;
            case u'-': name += "Minus"; break;
            case u'+': name += "Plus"; break;
            case u'.': name += "Dot"; break;
            default:
                name += letterOrDigit ? std::string(1, char(u))
                                      : "U" + QString::number(u, 16).toUpper().rightJustified(4, u'0').toStdString();
        }
    }
    return name;
}

// Names each case after its row's text field, spelled out by nameOfText.
template <auto Text>
struct NamedByText {
    template <class Row>
    std::string operator()(const testing::TestParamInfo<Row>& info) const
    {
        return nameOfText(QString::fromUtf8(info.param.*Text));
    }
};
