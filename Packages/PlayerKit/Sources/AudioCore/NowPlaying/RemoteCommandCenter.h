// The seam to the system's remote commands (media keys, the desktop's Now Playing controls).
// Each command can be enabled or disabled and carries handlers; the system calls the handlers
// of an enabled command on the main thread and reads the status they return.
// MprisNowPlayingCenter is the desktop's implementation.
#pragma once

#include <QtGlobal>

#include <functional>
#include <optional>

namespace AudioCore {

enum class RemoteCommand {
    play,
    pause,
    togglePlayPause,
    stop,
    nextTrack,
    previousTrack,
    changePlaybackPosition, // the event carries positionTime
    seekForward,
    seekBackward,
    skipForward,
    skipBackward,
};

inline constexpr int remoteCommandCount = 11;

struct RemoteCommandEvent {
    std::optional<double> positionTime; // seconds; changePlaybackPosition only
};

enum class RemoteCommandStatus { success = 0, commandFailed = 200 };

using RemoteCommandHandler = std::function<RemoteCommandStatus(const RemoteCommandEvent&)>;

// The registration of one handler; unique within its centre.
struct RemoteCommandToken {
    quint64 value = 0;
    bool operator==(const RemoteCommandToken&) const = default;
};

class RemoteCommandCenter {
public:
    virtual ~RemoteCommandCenter() = default;

    // All members on the main thread.
    virtual void setEnabled(RemoteCommand command, bool enabled) = 0;
    virtual bool isEnabled(RemoteCommand command) const = 0;
    virtual RemoteCommandToken addTarget(RemoteCommand command, RemoteCommandHandler handler) = 0;
    // Unknown tokens are ignored.
    virtual void removeTarget(RemoteCommand command, RemoteCommandToken token) = 0;
};

} // namespace AudioCore
