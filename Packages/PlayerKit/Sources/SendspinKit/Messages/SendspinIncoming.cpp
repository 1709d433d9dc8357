/*
 * Parses the frame, dispatches on the exact type string and reads the payload member as the
 * matching record: five types decode strictly, stream/clear and stream/end leniently.
 */
#include "SendspinKit/Messages/SendspinIncoming.h"

#include "MusicAssistantKit/MAJSONParseError.h"
#include "MusicAssistantKit/MAObjectReader.h"
#include "SendspinKit/SendspinError.h"

using namespace MusicAssistantKit;
using namespace Qt::StringLiterals;

namespace SendspinKit {

namespace {

// The "payload" member read as Record: missing, null, not an object or breaking the record's
// rules throws MADecodeError.
template <typename Record>
Record payload(const MAJSON& root)
{
    const MADecodePath path;
    return MAObjectReader(root, path).required<Record>(u"payload");
}

// Wraps the payload read so a decode fault becomes malformed with this message's type, for example
// server/time with no payload member.
template <typename Record>
SendspinIncoming strict(const MAJSON& root, const QString& type)
{
    try {
        return {payload<Record>(root)};
    } catch (const MADecodeError&) {
        throw SendspinError::malformed(type);
    }
}

// stream/clear and stream/end: a payload that cannot be read only loses the roles.
template <typename Record>
SendspinIncoming lenient(const MAJSON& root)
{
    try {
        return {payload<Record>(root)};
    } catch (const MADecodeError&) {
        // A default record stands in for an unreadable payload, so a bad payload for these two
        // types still gives a message.
        return {Record{}};
    }
}

} // namespace

SendspinIncoming SendspinIncoming::decode(const QString& text)
{
    MAJSON root;
    try {
        root = MAJSON::parse(text);
    } catch (const MAJSONParseError&) {
        // Text that is not valid JSON has no readable type, so it is reported as unknown.
        throw SendspinError::malformed(u"unknown"_s);
    }
    const MAJSON* typeValue = root.find(u"type");
    const QString* type = typeValue ? typeValue->stringData() : nullptr;
    // A missing type member, or a type that is not a string, is reported the same way.
    if (!type)
        throw SendspinError::malformed(u"unknown"_s);

    // Types match exactly and case-sensitively; server/Hello falls through to Ignored.
    if (*type == u"server/hello")
        return strict<SendspinServerHello>(root, *type);
    if (*type == u"server/time")
        return strict<SendspinServerTime>(root, *type);
    if (*type == u"stream/start")
        return strict<SendspinStreamStart>(root, *type);
    if (*type == u"stream/clear")
        return lenient<SendspinStreamClear>(root);
    if (*type == u"stream/end")
        return lenient<SendspinStreamEnd>(root);
    if (*type == u"group/update")
        return strict<SendspinGroupUpdate>(root, *type);
    if (*type == u"server/command")
        return strict<SendspinServerCommand>(root, *type);
    // The payload of an unknown type is never read, so even a missing or broken one is accepted.
    return {Ignored{*type}};
}

} // namespace SendspinKit
