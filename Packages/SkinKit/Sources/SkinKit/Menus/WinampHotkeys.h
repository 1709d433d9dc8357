// Which key press is a player hotkey, and the two small calculations that performing a seek or a
// volume step needs. The skinned windows pass every key event through hotkey(); a press that maps
// to nothing is left to their normal key handling.
#pragma once

#include "SkinKit/Menus/WinampHotkey.h"

#include <QString>
#include <Qt>
#include <optional>

namespace SkinKit {

class WinampHotkeys {
public:
    static constexpr double seekStep = 5;      // seconds moved by one seek hotkey
    static constexpr float volumeStep = 0.01f; // volume change of one volume hotkey, scale 0...1

    // The hotkey of a key event, or nothing. Any of Ctrl, Meta, Alt or Shift held refuses the
    // press (the keypad and group-switch flags do not count). The arrows seek and change the
    // volume, also on auto-repeat; the letters z x c v b s r l (compared with the event's text,
    // lower-cased) fire once per press.
    static std::optional<WinampHotkey> hotkey(Qt::Key key, const QString& text,
                                              Qt::KeyboardModifiers modifiers, bool isRepeat);

    // elapsed ± seekStep limited to 0...duration; nothing when the track cannot be sought
    // (duration not above 0 or not a number) or the elapsed time is not finite.
    static std::optional<double> seekTarget(double elapsed, double duration, bool forward);

    // volume ± volumeStep limited to 0...1; a volume that is not a number gives 0.
    static float nudgedVolume(float volume, bool up);
};

} // namespace SkinKit
