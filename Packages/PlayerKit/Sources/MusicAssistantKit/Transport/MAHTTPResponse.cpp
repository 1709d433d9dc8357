/*
 * Hashes a reply over its status, content type and body, the fields equality compares.
 */
#include "MusicAssistantKit/Transport/MAHTTPResponse.h"

#include "Support/HashCombine.h"

namespace MusicAssistantKit {

size_t qHash(const MAHTTPResponse& response, size_t seed)
{
    return Support::hashFields(seed, response.status, response.contentType, response.body);
}

} // namespace MusicAssistantKit
