// The player as the desktop's media controls see it: MPRIS on the session bus
// (org.mpris.MediaPlayer2.tavlen), read and driven the way a shell's media keys do.
#pragma once

#include <QString>

#include <optional>

namespace TavlenEndToEnd {

class MprisRemote {
public:
    // Empty when the name is not on the bus.
    static QString playbackStatus();
    static QString title(); // xesam:title of Metadata
    static void call(const QString& method); // "Next", "Pause", "Play", ...
    // The player as a whole: Raise, and CanRaise of org.mpris.MediaPlayer2.
    static void raise();
    static bool canRaise();
    // Position in µs; none when the name is not on the bus.
    static std::optional<qint64> position();
    // Whether Seek and SetPosition move the position now (CanSeek).
    static bool canSeek();
    // Seek by an offset in µs.
    static void seek(qint64 offset);
    // Volume, 0…1; none when the name is not on the bus.
    static std::optional<double> volume();
    static void setVolume(double volume);
};

} // namespace TavlenEndToEnd
