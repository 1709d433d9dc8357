/*
 * Renders a connection state as log text and hashes the same fields that defaulted equality
 * compares, so equal states hash alike.
 */
#include "MusicAssistantKit/Client/ConnectionState.h"

#include "Support/HashCombine.h"

namespace MusicAssistantKit {

using namespace Qt::StringLiterals;

QString ConnectionState::text() const
{
    switch (kind) {
    case Kind::disconnected: return u"disconnected"_s;
    case Kind::connecting: return u"connecting"_s;
    case Kind::authenticating: return u"authenticating"_s;
    case Kind::connected: return u"connected"_s;
    case Kind::reconnecting: return u"reconnecting(attempt: %1)"_s.arg(attempt);
    // A failed state without an error prints as failed().
    case Kind::failed: return u"failed(%1)"_s.arg(error ? error->debugText() : QString());
    }
    return {};
}

size_t qHash(const ConnectionState& state, size_t seed)
{
    // Hashes kind, attempt and error, the fields equality compares.
    return Support::hashFields(seed, static_cast<int>(state.kind), state.attempt, state.error);
}

} // namespace MusicAssistantKit
