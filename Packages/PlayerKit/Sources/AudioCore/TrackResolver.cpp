/*
 * Resolution by default awaits localURL and wraps its path as a file; the file resolver skips
 * localURL and wraps the track's own path directly.
 */
#include "AudioCore/TrackResolver.h"

namespace AudioCore {

QCoro::Task<ResolvedAudio> TrackResolver::resolve(Track track)
{
    co_return ResolvedAudio::file(co_await localURL(std::move(track)));
}

QCoro::Task<QString> FileTrackResolver::localURL(Track track)
{
    co_return track.source.filePath;
}

QCoro::Task<ResolvedAudio> FileTrackResolver::resolve(Track track)
{
    co_return ResolvedAudio::file(track.source.filePath);
}

} // namespace AudioCore
