/*
 * Records each call and answers from scripted fields. While hold() is in effect, setFavorite parks
 * on a Completion until release() resolves every parked call.
 */
#include "TavlenTestSupport/FakeLibrary.h"

namespace TavlenTestSupport {

void FakeLibrary::release()
{
    // Clears holding_ first so calls arriving meanwhile do not park. The exchange empties held_
    // before any resumed call runs.
    holding_ = false;
    for (const Support::Completion<void>& gate : std::exchange(held_, {}))
        gate.resolve();
}

QCoro::Task<std::optional<QString>> FakeLibrary::setFavorite(MusicBackendKit::MediaID item, bool favorite)
{
    // Recorded before any wait, so a test sees a held call.
    calls << QStringLiteral("%1 %2").arg(item.description(), favorite ? QStringLiteral("true") : QStringLiteral("false"));
    if (holding_) {
        Support::Completion<void> gate;
        held_.append(gate);
        auto waiting = gate.wait();
        co_await std::move(waiting);
    }
    // The refusal is looked up after resuming, so refusals set during a hold still apply.
    const auto refusal = refusals.constFind(item);
    if (refusal == refusals.constEnd())
        co_return std::nullopt;
    co_return *refusal;
}

QCoro::Task<std::optional<QString>> FakeLibrary::exportM3U(MusicBackendKit::LibraryPlaylist playlist)
{
    playlistCalls << QStringLiteral("exportM3U ") + playlist.name;
    co_return exportedText;
}

QCoro::Task<std::optional<MusicBackendKit::LibraryPlaylist>> FakeLibrary::importM3U(QString text)
{
    playlistCalls << QStringLiteral("importM3U ") + text;
    co_return importedPlaylist;
}

} // namespace TavlenTestSupport
