/*
 * Splits skin text into lines and reads each line either as a property of the current section or
 * as a section header. Both readers trim with the INI rule and lower-case the name or key. parse
 * carries the current section from line to line, so properties before the first header are
 * dropped.
 */
#include "SkinKit/Parsers/IniParser.h"

#include "SkinKit/Parsers/SkinText.h"

#include <optional>

namespace SkinKit {

namespace {

std::optional<QString> sectionName(QStringView line)
{
    const QStringView text = SkinText::trimmed(line, SkinText::isIniTrimmed);
    if (text.size() < 3 || !text.startsWith(QLatin1Char('[')) || !text.endsWith(QLatin1Char(']')))
        return std::nullopt;
    // The brackets come off before the inner trim, so "[ Text ]" gives "text".
    return SkinText::trimmed(text.sliced(1, text.size() - 2), SkinText::isIniTrimmed).toString().toLower();
}

QString stripQuotes(QStringView value)
{
    const auto isQuote = [](QChar c) { return c == QLatin1Char('"') || c == QLatin1Char('\''); };
    if (value.size() == 1 && isQuote(value[0]))
        return QString();
    // The opening and closing quotes come off independently, so they need not match: 'a" gives a.
    if (!value.isEmpty() && isQuote(value.front()))
        value = value.sliced(1);
    if (!value.isEmpty() && isQuote(value.back()))
        value.chop(1);
    return value.toString();
}

std::optional<std::pair<QString, QString>> property(QStringView line)
{
    qsizetype start = 0;
    while (start < line.size() && line[start].isSpace())
        ++start;
    const QStringView text = line.sliced(start);
    if (text.isEmpty() || text.front() == QLatin1Char(';'))
        return std::nullopt;
    // The search starts at the second character, so the key is never empty: in "=a=b" the key is
    // "=a".
    const qsizetype equals = text.indexOf(QLatin1Char('='), 1);
    if (equals < 0)
        return std::nullopt;
    const QString key =
        SkinText::trimmed(text.first(equals), SkinText::isIniTrimmed).toString().toLower();
    QStringView value = text.sliced(equals + 1);
    // Only the text up to a second '=' is kept, so "a=b=c" gives the value "b".
    const qsizetype next = value.indexOf(QLatin1Char('='));
    if (next >= 0)
        value = value.first(next);
    return std::make_pair(key, stripQuotes(SkinText::trimmed(value, SkinText::isIniTrimmed)));
}

} // namespace

IniSections IniParser::parse(const QString& text)
{
    IniSections sections;
    std::optional<QString> current;
    for (const QStringView line : SkinText::lines(text)) {
        if (current) {
            if (auto pair = property(line)) {
                sections[*current].insert(pair->first, pair->second);
                continue;
            }
        }
        if (auto name = sectionName(line)) {
            current = *name;
            sections.insert(*name, {});
        }
    }
    return sections;
}

} // namespace SkinKit
