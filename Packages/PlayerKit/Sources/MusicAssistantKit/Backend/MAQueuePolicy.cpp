/*
 * Hashes all four fields, with durations as nanosecond counts, matching the defaulted operator==.
 */
#include "MusicAssistantKit/Backend/MAQueuePolicy.h"

#include "Support/HashCombine.h"

namespace MusicAssistantKit {

size_t qHash(const MAQueuePolicy& policy, size_t seed)
{
    return Support::hashFields(seed, policy.pageSize, policy.cap, qint64(policy.refetchDebounce.count()),
                               qint64(policy.poll.count()));
}

} // namespace MusicAssistantKit
