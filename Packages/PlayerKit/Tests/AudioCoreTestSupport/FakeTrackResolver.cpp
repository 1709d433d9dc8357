/*
 * Answers with the track's own file path after an optional hold. Each call is counted first. If
 * holding is on, the call then parks on a completion that the test resolves. Only after that are
 * the scripted errors checked, so an error set while a call is held still fails it.
 */
#include "AudioCoreTestSupport/FakeTrackResolver.h"

namespace AudioCoreTestSupport {

using AudioCore::ResolvedAudio;
using AudioCore::Track;

// A source-wide error takes precedence over a per-track one, which is looked up by track id; a
// track with neither passes.
void FakeTrackResolver::throwIfFailing(const Track& track) const
{
    if (sourceError)
        std::rethrow_exception(sourceError);
    if (const auto found = trackErrors.find(track.id); found != trackErrors.end())
        std::rethrow_exception(*found);
}

QCoro::Task<QString> FakeTrackResolver::localURL(Track track)
{
    ++localURLCount;
    if (holdLocalURLs) {
        Support::Completion<void> held;
        heldLocalURLs.append(held);
        co_await held.wait();
    }
    throwIfFailing(track);
    co_return track.source.filePath;
}

QCoro::Task<ResolvedAudio> FakeTrackResolver::resolve(Track track)
{
    ++resolveCount;
    if (holdResolves) {
        Support::Completion<void> held;
        heldResolves.append(held);
        co_await held.wait();
    }
    throwIfFailing(track);
    // A progressive source, when set, is the answer for every track in place of its file.
    if (progressive)
        co_return ResolvedAudio::progressive(progressive);
    co_return ResolvedAudio::file(track.source.filePath);
}

} // namespace AudioCoreTestSupport
