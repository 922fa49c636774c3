#pragma once
// Zero-filled buffers of UTF-16 code units for the outside libraries' texts.
#include <QString>
#include <array>
#include <optional>

template <int N>
class TextBuffer {
public:
    static constexpr int kUnits = N;

    // Puts text and its NUL in the buffer. False, leaving the buffer empty,
    // when they do not fit: a path is never cut short.
    bool assign(const QString& text)
    {
        units_.fill(u'\0');
        if (text.size() >= N)
            return false;
        std::copy(text.utf16(), text.utf16() + text.size(), units_.begin());
        return true;
    }

    // The text up to the first NUL; nothing when the buffer holds none, as
    // then the text was cut off by its end.
    std::optional<QString> text() const
    {
        for (int i = 0; i < N; ++i)
            if (units_[i] == u'\0')
                return QString::fromUtf16(units_.data(), i);
        return std::nullopt;
    }

    char16_t* data() { return units_.data(); }
    const char16_t* data() const { return units_.data(); }

private:
    std::array<char16_t, N> units_{};
};
