/*
 * Builds a session that owns its decoder and gives the timeline and corrector a default-built
 * policy, and clears the bookkeeping kept since the last anchor.
 */
#include "AudioCore/Player/StreamSession.h"

#include "AudioCore/Stream/PCMStreamDecoder.h"

namespace AudioCore {

StreamSession::StreamSession(const StreamFormat& format, std::unique_ptr<PCMStreamDecoder> decoder)
    : format(format), decoder(std::move(decoder)), timeline(StreamSyncPolicy{}), corrector(StreamSyncPolicy{})
{
}

StreamSession::~StreamSession() = default;

void StreamSession::resetPosition()
{
    pendingBuffers = 0;
    scheduledNodeFrames = 0;
    appliedSkew = 0;
    // Pending corrections are dropped, not folded in, because the skew restarts at zero.
    pendingCorrections.clear();
    lastErrorMicros.reset();
}

} // namespace AudioCore
