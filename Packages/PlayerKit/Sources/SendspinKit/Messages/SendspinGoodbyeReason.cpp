/*
 * Keeps the goodbye reasons and their wire strings in one table, used for writing and reading
 * alike, so both directions agree.
 */
#include "SendspinKit/Messages/SendspinGoodbyeReason.h"

#include "MusicAssistantKit/MARawValues.h"

namespace SendspinKit {

namespace {

constexpr MusicAssistantKit::MARawValueTable<SendspinGoodbyeReason, 4> goodbyeReasons{{{
    {SendspinGoodbyeReason::shutdown, u"shutdown"},
    {SendspinGoodbyeReason::restart, u"restart"},
    {SendspinGoodbyeReason::userRequest, u"user_request"},
    {SendspinGoodbyeReason::anotherServer, u"another_server"},
}}};

} // namespace

QString rawValue(SendspinGoodbyeReason reason)
{
    return goodbyeReasons.rawValue(reason);
}

std::optional<SendspinGoodbyeReason> goodbyeReasonFromRawValue(QStringView text)
{
    // Any other text, including a different letter case, gives no value; the caller decides how to
    // fail.
    return goodbyeReasons.fromRawValue(text);
}

} // namespace SendspinKit
