/*
 * Hashes a policy from the tick counts of its three durations, the same fields operator==
 * compares.
 */
#include "MusicAssistantKit/Backend/MANowPlayingPolicy.h"

#include "Support/HashCombine.h"

namespace MusicAssistantKit {

size_t qHash(const MANowPlayingPolicy& policy, size_t seed)
{
    return Support::hashFields(seed, qint64(policy.eagerPoll.count()), qint64(policy.relaxedPoll.count()),
                               qint64(policy.refetchDebounce.count()));
}

} // namespace MusicAssistantKit
