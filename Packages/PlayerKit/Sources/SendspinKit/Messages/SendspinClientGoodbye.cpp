/*
 * Writes and reads the goodbye payload, whose one member carries the reason as its wire string.
 */
#include "SendspinKit/Messages/SendspinClientGoodbye.h"

#include "MusicAssistantKit/MAObjectReader.h"

using namespace MusicAssistantKit;
using namespace Qt::StringLiterals;

namespace SendspinKit {

MAJSON SendspinClientGoodbye::toJSON() const
{
    return MAJSON(MAJSON::Object{{u"reason"_s, rawValue(reason)}});
}

SendspinClientGoodbye SendspinClientGoodbye::fromJSON(const MAJSON& json, const MADecodePath& path)
{
    const MAObjectReader reader(json, path);
    const QString text = reader.required<QString>(u"reason");
    const std::optional<SendspinGoodbyeReason> reason = goodbyeReasonFromRawValue(text);
    // A string outside the four reasons fails as invalidData at the path of the reason member
    // itself, not at the enclosing object.
    if (!reason)
        throw MADecodeError::at(MADecodeError::Kind::invalidData, MADecodePath(path, u"reason"));
    return {*reason};
}

} // namespace SendspinKit
