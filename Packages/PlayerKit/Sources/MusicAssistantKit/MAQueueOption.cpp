/*
 * Gives each queue option the text that playMedia sends as its "option" argument, and parses only
 * an exact entry text back, otherwise std::nullopt.
 */
#include "MusicAssistantKit/MAQueueOption.h"

namespace MusicAssistantKit {

namespace {

// replaceNext is written with an underscore, as replace_next.
constexpr MARawValueTable<MAQueueOption, 5> table{{{
    {MAQueueOption::play, u"play"},
    {MAQueueOption::replace, u"replace"},
    {MAQueueOption::next, u"next"},
    {MAQueueOption::add, u"add"},
    {MAQueueOption::replaceNext, u"replace_next"},
}}};

} // namespace

QString rawValue(MAQueueOption option)
{
    return table.rawValue(option);
}

template <>
std::optional<MAQueueOption> fromRawValue<MAQueueOption>(QStringView text)
{
    return table.fromRawValue(text);
}

} // namespace MusicAssistantKit
