// The frame texts this client sends: the four enveloped client messages and the flat
// authentication frame. Compact JSON with the keys of every object in ascending order, written by
// the one MAJSON writer, so equal values always give the same bytes. Pure; any thread.
#pragma once

#include <QString>

namespace MusicAssistantKit {
class MAJSON;
}

namespace SendspinKit {

struct SendspinClientHello;
struct SendspinClientTime;
struct SendspinClientState;
struct SendspinClientGoodbye;

namespace SendspinOutgoing {

// {"payload":…,"type":"client/hello"} and the like.
QString encode(const SendspinClientHello& hello);
QString encode(const SendspinClientTime& time);
QString encode(const SendspinClientState& state);
QString encode(const SendspinClientGoodbye& goodbye);
// The envelope for any type string and payload.
QString encode(const QString& type, const MusicAssistantKit::MAJSON& payload);

// {"client_id":…,"token":…,"type":"auth"}: the only text that ever holds the token.
QString authFrame(const QString& token, const QString& clientID);

} // namespace SendspinOutgoing

} // namespace SendspinKit
