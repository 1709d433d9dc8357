// Stand-ins for the system's Now Playing display and command centre, and a command target that
// records its calls: for tests that put a Now Playing bridge on a player.
#pragma once

#include "AudioCore/NowPlaying/NowPlayingCommandTarget.h"
#include "AudioCore/NowPlaying/NowPlayingInfoCenter.h"
#include "AudioCore/NowPlaying/RemoteCommandCenter.h"
#include "AudioCore/NowPlaying/RemoteCommandTargets.h"

#include <QObject>
#include <QStringList>

namespace AudioCoreTestSupport {

// Keeps only the latest published info and state. publications counts every setNowPlayingInfo
// call, including ones that clear the info with nullopt; playback-state changes are not counted.
class FakeInfoCenter : public AudioCore::NowPlayingInfoCenter {
public:
    void setNowPlayingInfo(const std::optional<AudioCore::NowPlayingInfo>& value) override
    {
        info = value;
        ++publications;
    }
    void setPlaybackState(AudioCore::NowPlayingPlaybackState value) override { state = value; }

    std::optional<AudioCore::NowPlayingInfo> info;
    AudioCore::NowPlayingPlaybackState state = AudioCore::NowPlayingPlaybackState::stopped;
    int publications = 0;
};

// Forwards enabling, registration and removal to a real RemoteCommandTargets, so the handlers a
// bridge adds are kept under their tokens and can be reached through send.
class FakeCommandCenter : public AudioCore::RemoteCommandCenter {
public:
    void setEnabled(AudioCore::RemoteCommand command, bool enabled) override
    {
        targets.setEnabled(command, enabled);
    }
    bool isEnabled(AudioCore::RemoteCommand command) const override
    {
        return targets.isEnabled(command);
    }
    AudioCore::RemoteCommandToken addTarget(AudioCore::RemoteCommand command,
                                            AudioCore::RemoteCommandHandler handler) override
    {
        return targets.add(command, std::move(handler));
    }
    void removeTarget(AudioCore::RemoteCommand command, AudioCore::RemoteCommandToken token) override
    {
        targets.remove(command, token);
    }

    // Plays the system's part: it dispatches the command and its event to the registered targets
    // and returns the status they give, so a test can press a remote button.
    AudioCore::RemoteCommandStatus send(AudioCore::RemoteCommand command,
                                        AudioCore::RemoteCommandEvent event = {})
    {
        return targets.dispatch(command, event);
    }

    AudioCore::RemoteCommandTargets targets;
};

// Q_OBJECT with Q_INTERFACES lets qobject_cast find the NowPlayingCommandTarget side of this
// QObject.
class RecordingTarget : public QObject, public AudioCore::NowPlayingCommandTarget {
    Q_OBJECT
    Q_INTERFACES(AudioCore::NowPlayingCommandTarget)

public:
    void play() override { calls << QStringLiteral("play"); }
    void pause() override { calls << QStringLiteral("pause"); }
    void togglePlayPause() override { calls << QStringLiteral("toggle"); }
    void stop() override { calls << QStringLiteral("stop"); }
    void next() override { calls << QStringLiteral("next"); }
    void previous() override { calls << QStringLiteral("previous"); }
    // The seconds go through QString::arg, so seek(12.5) records "seek 12.5".
    void seek(double seconds) override { calls << QStringLiteral("seek %1").arg(seconds); }

    QStringList calls;
};

} // namespace AudioCoreTestSupport
