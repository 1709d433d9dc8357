/*
 * Builds a playlist style by starting from the defaults and overwriting each colour and the font
 * that the [Text] section supplies. The text goes through IniParser, so section and key names
 * match in any case. Colours are read as six hex digits, and each colour that is present but
 * unreadable adds one fallback line quoting a shortened prefix of the value.
 */
#include "SkinKit/Parsers/PlaylistStyleParser.h"

#include "SkinKit/Parsers/IniParser.h"
#include "SkinKit/Parsers/SkinText.h"

#include <optional>

namespace SkinKit {

const PlaylistStyle& PlaylistStyle::defaults()
{
    static const PlaylistStyle style{{0, 255, 0}, {255, 255, 255}, {0, 0, 0}, {0, 0, 198},
                                     QStringLiteral("Arial")};
    return style;
}

namespace {

// Gives the digit's value, 0 to 15, or -1 for anything else, which hexColour treats as a refusal.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// "#RRGGBB" or "RRGGBB", anything after the sixth digit ignored.
std::optional<RGBColor> hexColour(QStringView value)
{
    QStringView text = SkinText::trimmed(value, SkinText::isBlank);
    if (text.startsWith(QLatin1Char('#')))
        text = text.sliced(1);
    // Fewer than six characters after the optional '#' cannot hold three components, so "#FFF" is
    // refused, not expanded.
    if (text.size() < 6)
        return std::nullopt;
    int components[3];
    for (int i = 0; i < 3; ++i) {
        const int high = hexDigit(text[2 * i]);
        const int low = hexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // Each component takes two digits, high digit first: "1A" gives 1 * 16 + 10 = 26.
        components[i] = high * 16 + low;
    }
    return RGBColor{std::uint8_t(components[0]), std::uint8_t(components[1]),
                    std::uint8_t(components[2])};
}

// An unusable value as the fallback line shows it: the first 32 characters, then "…" when there
// was more (a value can be a whole megabyte-long line), never ending inside a surrogate pair.
QString shownPrefix(const QString& value)
{
    constexpr qsizetype shownLength = 32;
    if (value.size() <= shownLength)
        return value;
    qsizetype length = shownLength;
    // When the 32nd code unit opens a surrogate pair, the cut moves back one so the pair is not
    // split, leaving 31 units.
    if (value.at(length - 1).isHighSurrogate())
        --length;
    return value.first(length) + QStringLiteral("…");
}

} // namespace

PlaylistStyleParser::Result PlaylistStyleParser::parse(QByteArrayView bytes)
{
    return parseText(SkinText::decode(bytes));
}

PlaylistStyleParser::Result PlaylistStyleParser::parseText(const QString& text)
{
    Result result{PlaylistStyle::defaults(), {}};
    const IniSections sections = IniParser::parse(text);
    const auto section = sections.constFind(QStringLiteral("text"));
    if (section == sections.cend())
        return result;

    const struct {
        const char* key;
        RGBColor PlaylistStyle::*field;
    } colours[] = {
        {"normal", &PlaylistStyle::normal},
        {"current", &PlaylistStyle::current},
        {"normalbg", &PlaylistStyle::normalBackground},
        {"selectedbg", &PlaylistStyle::selectedBackground},
    };
    for (const auto& colour : colours) {
        // A missing key keeps the default silently and adds no fallback.
        const auto value = section->constFind(QLatin1String(colour.key));
        if (value == section->cend())
            continue;
        if (const auto parsed = hexColour(*value))
            result.style.*colour.field = *parsed;
        else
            result.fallbacks.append(QStringLiteral("pledit.txt %1 '%2' unusable; default")
                                        .arg(QLatin1String(colour.key), shownPrefix(*value)));
    }
    // A font value that is empty or only blanks keeps the default font.
    const QString font =
        SkinText::trimmed(section->value(QStringLiteral("font")), SkinText::isBlank).toString();
    if (!font.isEmpty())
        result.style.font = font;
    return result;
}

} // namespace SkinKit
