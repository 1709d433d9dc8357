// The player as the desktop's media controls see it: MPRIS on the session bus
// (org.mpris.MediaPlayer2.tavlen), read and driven the way a shell's media keys do.
#pragma once

#include <QString>

namespace TavlenEndToEnd {

class MprisRemote {
public:
    // Empty when the name is not on the bus.
    static QString playbackStatus();
    static QString title(); // xesam:title of Metadata
    static void call(const QString& method); // "Next", "Pause", "Play", ...
};

} // namespace TavlenEndToEnd
