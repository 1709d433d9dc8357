// The pieces of JSON's text that the direct JSON readers (the Music Assistant replies, the saved
// queue) read alike. Each looks at the text from `at` (before `end`) and either takes a piece,
// moving `at` past it, or gives nothing; a reader then leaves the whole text to Qt's reader.
// What they take is the plain part of JSON on which Qt's reader cannot differ: strict UTF-8
// without noncharacters, the simple escapes, and numbers in JSON's strict grammar.
// `Unit` is char16_t for UTF-16 text and unsigned char for UTF-8 bytes.
#pragma once

#include <QChar>
#include <QtGlobal>

#include <charconv>
#include <cmath>
#include <optional>

namespace Support::JSONLexing {

inline bool isNoncharacter(char32_t scalar)
{
    return (scalar >= 0xFDD0 && scalar <= 0xFDEF) || (scalar & 0xFFFE) == 0xFFFE;
}

inline bool isDigit(char32_t unit)
{
    return unit >= '0' && unit <= '9';
}

inline int hexValue(char32_t unit)
{
    if (unit >= '0' && unit <= '9')
        return int(unit - '0');
    if (unit >= 'a' && unit <= 'f')
        return int(unit - 'a' + 10);
    if (unit >= 'A' && unit <= 'F')
        return int(unit - 'A' + 10);
    return -1;
}

// Past one character of strict UTF-8 (no overlong forms, no surrogates, at most U+10FFFF) that
// is not a noncharacter; `at` is on its first byte, which is not ASCII.
inline bool skipUTF8Character(const unsigned char*& at, const unsigned char* end)
{
    const unsigned char lead = *at;
    int length = 0;
    char32_t scalar = 0;
    char32_t lowest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        scalar = lead & 0x1F;
        lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        scalar = lead & 0x0F;
        lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        scalar = lead & 0x07;
        lowest = 0x10000;
    } else {
        return false;
    }
    if (end - at < length)
        return false;
    for (int i = 1; i < length; ++i) {
        const unsigned char next = at[i];
        if ((next & 0xC0) != 0x80)
            return false;
        scalar = scalar << 6 | (next & 0x3F);
    }
    if (scalar < lowest || scalar > 0x10FFFF || (scalar >= 0xD800 && scalar <= 0xDFFF)
        || isNoncharacter(scalar))
        return false;
    at += length;
    return true;
}

// The unit an escape stands for, `at` just past its backslash: one of the simple escapes, or
// \uXXXX of a unit that is neither NUL, a surrogate nor a noncharacter.
template <typename Unit>
std::optional<char16_t> escapedUnit(const Unit*& at, const Unit* end)
{
    if (at == end)
        return std::nullopt;
    switch (*at++) {
    case '"': return u'"';
    case '\\': return u'\\';
    case '/': return u'/';
    case 'b': return u'\b';
    case 'f': return u'\f';
    case 'n': return u'\n';
    case 'r': return u'\r';
    case 't': return u'\t';
    case 'u': break;
    default: return std::nullopt;
    }
    if (end - at < 4)
        return std::nullopt;
    char16_t code = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexValue(*at++);
        if (digit < 0)
            return std::nullopt;
        code = char16_t(code << 4 | digit);
    }
    if (code == 0 || QChar::isSurrogate(code) || isNoncharacter(code))
        return std::nullopt;
    return code;
}

// A number's text as JSON's strict grammar has it: the digits of its integer part (after the
// sign), and whether it is an integer literal (no fraction, no exponent).
template <typename Unit>
struct NumberText {
    bool negative;
    const Unit* digits;
    const Unit* digitsEnd;
    bool integral;
};

// Past a number in JSON's strict grammar ("01", "1." and "1e" are not).
template <typename Unit>
std::optional<NumberText<Unit>> scanNumber(const Unit*& at, const Unit* end)
{
    const auto digitAt = [&at, end] { return at != end && isDigit(*at); };
    const auto skipDigits = [&at, end] {
        while (at != end && isDigit(*at))
            ++at;
    };
    NumberText<Unit> number{false, nullptr, nullptr, true};
    if (at != end && *at == '-') {
        number.negative = true;
        ++at;
    }
    if (!digitAt())
        return std::nullopt;
    number.digits = at;
    if (*at == '0')
        ++at;
    else
        skipDigits();
    number.digitsEnd = at;
    if (at != end && *at == '.') {
        number.integral = false;
        ++at;
        if (!digitAt())
            return std::nullopt;
        skipDigits();
    }
    if (at != end && (*at == 'e' || *at == 'E')) {
        number.integral = false;
        ++at;
        if (at != end && (*at == '+' || *at == '-'))
            ++at;
        if (!digitAt())
            return std::nullopt;
        skipDigits();
    }
    return number;
}

// The value of an integer literal of at most `maxDigits` digits; nothing for a longer one and for
// "-0", whose sign an integer cannot keep.
template <typename Unit>
std::optional<qint64> integerValue(const NumberText<Unit>& number, int maxDigits)
{
    if (number.digitsEnd - number.digits > maxDigits || (number.negative && *number.digits == '0'))
        return std::nullopt;
    qint64 magnitude = 0;
    for (const Unit* digit = number.digits; digit != number.digitsEnd; ++digit)
        magnitude = magnitude * 10 + qint64(*digit - '0');
    return number.negative ? -magnitude : magnitude;
}

// The nearest double to a number's text, when it is a normal one (not zero, subnormal or out of
// range) and the text is short.
template <typename Unit>
std::optional<double> normalDoubleValue(const Unit* begin, const Unit* end)
{
    char text[64];
    const qsizetype length = end - begin;
    if (length >= qsizetype(sizeof text))
        return std::nullopt;
    for (qsizetype i = 0; i < length; ++i)
        text[i] = char(begin[i]);
    double real = 0;
    const auto [last, error] = std::from_chars(text, text + length, real);
    if (error != std::errc() || last != text + length || !std::isnormal(real))
        return std::nullopt;
    return real;
}

} // namespace Support::JSONLexing
