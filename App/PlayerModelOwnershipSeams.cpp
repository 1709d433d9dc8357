// Seams the one-owner playback and now-playing following work fills: until then, starting local
// playback stops no other output, the now-playing observation is not restarted and a row of a
// server's queue does not play.
#include "PlayerModel.h"

#include "PlaybackLog.h"

namespace Tavlen {

void PlayerModel::stopOthers(const MusicBackendKit::OutputDevice::ID& target)
{
    qCDebug(lcPlayback).noquote() << QStringLiteral("stop others for %1: not wired yet").arg(target.rawValue);
}

void PlayerModel::observeNowPlaying()
{
    qCDebug(lcPlayback) << "observe now playing: not wired yet";
}

void PlayerModel::playRemoteQueueRow(int row)
{
    qCDebug(lcPlayback) << "play remote queue row" << row << ": not wired yet";
}

// Launch and wiring: the playback-activity watch (one-owner playback) and the connection-state
// watch (server changes) start here at launch once that work lands.
void PlayerModel::watchPlaybackActivity()
{
    qCDebug(lcPlayback) << "watch playback activity: not wired yet";
}

void PlayerModel::watchMusicAssistantConnection()
{
    qCDebug(lcPlayback) << "watch Music Assistant connection: not wired yet";
}

} // namespace Tavlen
