/*
 * Translates command kinds to and from their wire strings, keeping unknown strings as other.
 */
#include "SendspinKit/Messages/SendspinCommandKind.h"

#include "MusicAssistantKit/MARawValues.h"

namespace SendspinKit {

namespace {

using Kind = SendspinCommandKind::Kind;

constexpr MusicAssistantKit::MARawValueTable<Kind, 3> commandKinds{{{
    {Kind::volume, u"volume"},
    {Kind::mute, u"mute"},
    {Kind::setStaticDelay, u"set_static_delay"},
}}};

} // namespace

SendspinCommandKind SendspinCommandKind::fromRawValue(QStringView text)
{
    // Known strings carry empty text so the result equals the factory value:
    // fromRawValue("volume") == volume(), while "Volume" becomes other("Volume").
    if (const std::optional<Kind> known = commandKinds.fromRawValue(text))
        return SendspinCommandKind(*known, {});
    return other(text.toString());
}

QString SendspinCommandKind::rawValue() const
{
    // other never reaches the table, which lists only the three known kinds.
    return kind_ == Kind::other ? text_ : commandKinds.rawValue(kind_);
}

} // namespace SendspinKit
