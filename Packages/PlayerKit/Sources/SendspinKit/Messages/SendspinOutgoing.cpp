/*
 * Serializes the four client records into the type-and-payload envelope, and builds the flat auth
 * frame.
 */
#include "SendspinKit/Messages/SendspinOutgoing.h"

#include "MusicAssistantKit/MAJSON.h"
#include "SendspinKit/Messages/SendspinClientGoodbye.h"
#include "SendspinKit/Messages/SendspinClientHello.h"
#include "SendspinKit/Messages/SendspinClientState.h"
#include "SendspinKit/Messages/SendspinClientTime.h"

using namespace MusicAssistantKit;
using namespace Qt::StringLiterals;

namespace SendspinKit::SendspinOutgoing {

QString encode(const SendspinClientHello& hello)
{
    // Each overload differs only by type string; the record supplies its own payload object.
    return encode(u"client/hello"_s, hello.toJSON());
}

QString encode(const SendspinClientTime& time)
{
    return encode(u"client/time"_s, time.toJSON());
}

QString encode(const SendspinClientState& state)
{
    return encode(u"client/state"_s, state.toJSON());
}

QString encode(const SendspinClientGoodbye& goodbye)
{
    return encode(u"client/goodbye"_s, goodbye.toJSON());
}

QString encode(const QString& type, const MAJSON& payload)
{
    // The envelope has exactly two members; the payload is embedded as the value it was given.
    return MAJSON(MAJSON::Object{{u"type"_s, type}, {u"payload"_s, payload}}).encodedString();
}

QString authFrame(const QString& token, const QString& clientID)
{
    // Token and client_id sit beside type at the top level with no payload member, so this frame
    // cannot be built through encode.
    return MAJSON(MAJSON::Object{
                      {u"type"_s, u"auth"_s},
                      {u"token"_s, token},
                      {u"client_id"_s, clientID},
                  })
        .encodedString();
}

} // namespace SendspinKit::SendspinOutgoing
