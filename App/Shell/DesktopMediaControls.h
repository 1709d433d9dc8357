// The desktop's media controls beyond the transport, over MPRIS (AudioCore::MprisNowPlayingCenter):
// Volume shows the player model's volume and follows it; a client's write sets it the way a
// volume hotkey does (sent to the selected output, no slider focus, no marquee text); Raise runs
// the owner's raise, which brings the player's windows back.
//
// Main thread.
#pragma once

#include <functional>

class QObject;

namespace AudioCore {
class MprisNowPlayingCenter;
}

namespace Tavlen {

class PlayerModel;

namespace DesktopMediaControls {

// The connections end with the centre, the model or `context` (which `raise` belongs to).
void connect(AudioCore::MprisNowPlayingCenter& centre, PlayerModel& model, QObject& context,
             std::function<void()> raise);

} // namespace DesktopMediaControls
} // namespace Tavlen
