/*
 * Maps one key event to a player hotkey and computes the two clamped values that an arrow hotkey
 * needs, the seek target and the nudged volume. hotkey() checks in a fixed order: modifiers first,
 * then arrow keys, then the repeat flag, then the single letter of the event's text. The two
 * calculations are pure and share no state with it.
 */
#include "SkinKit/Menus/WinampHotkeys.h"

#include <algorithm>
#include <cmath>

namespace SkinKit {

std::optional<WinampHotkey> WinampHotkeys::hotkey(Qt::Key key, const QString& text,
                                                  Qt::KeyboardModifiers modifiers, bool isRepeat)
{
    // Shift is refused along with the others, so Shift+X never fires. Upper-case text from Caps
    // Lock still works because the text is lower-cased below.
    const Qt::KeyboardModifiers refusing =
        Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier | Qt::ShiftModifier;
    if (modifiers & refusing)
        return std::nullopt;

    switch (key) {
    case Qt::Key_Left:
        return WinampHotkey::seekBack;
    case Qt::Key_Right:
        return WinampHotkey::seekForward;
    case Qt::Key_Up:
        return WinampHotkey::volumeUp;
    case Qt::Key_Down:
        return WinampHotkey::volumeDown;
    default:
        break;
    }

    // This check comes after the arrows, so holding an arrow keeps seeking or changing volume,
    // while holding a letter fires only on the first press.
    if (isRepeat)
        return std::nullopt;

    // The mapping goes by the character the event produced, not by its key code. Empty text or
    // text of two or more characters gives nothing.
    const QString letter = text.toLower();
    if (letter.size() != 1)
        return std::nullopt;
    switch (letter.at(0).unicode()) {
    case u'z':
        return WinampHotkey::previous;
    case u'x':
        return WinampHotkey::play;
    case u'c':
        return WinampHotkey::pause;
    case u'v':
        return WinampHotkey::stop;
    case u'b':
        return WinampHotkey::next;
    case u's':
        return WinampHotkey::toggleShuffle;
    case u'r':
        return WinampHotkey::toggleRepeat;
    case u'l':
        return WinampHotkey::openFile;
    default:
        return std::nullopt;
    }
}

std::optional<double> WinampHotkeys::seekTarget(double elapsed, double duration, bool forward)
{
    // The test !(duration > 0) also catches NaN, because every comparison with NaN is false.
    // Example: elapsed 3, duration 200, backward: 3 − 5 = −2, clamped to 0.
    if (!(duration > 0) || !std::isfinite(elapsed))
        return std::nullopt;
    const double target = forward ? elapsed + seekStep : elapsed - seekStep;
    return std::clamp(target, 0.0, duration);
}

float WinampHotkeys::nudgedVolume(float volume, bool up)
{
    // std::clamp would pass a NaN through unchanged, so NaN is mapped to 0 explicitly. Example:
    // 0.995 up gives 1.005, clamped to 1.
    if (std::isnan(volume))
        return 0;
    const float nudged = up ? volume + volumeStep : volume - volumeStep;
    return std::clamp(nudged, 0.0f, 1.0f);
}

} // namespace SkinKit
