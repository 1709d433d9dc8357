// Everything the main window renderer needs besides the skin: the player status, focus, the
// scrolling title and its position, the slider values, the toggle lamps and the visualizer
// picture. Two presets: idle (a player at rest, for thumbnails and previews) and
// webampScreenshot (a busy player, for timing the renderer across a skin corpus).
#pragma once

#include "SkinKit/Display/MainWindowStatus.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace SkinKit {

struct MainWindowState {
    struct Spectrum {
        QList<int> heights;
        QList<int> peaks;
        friend bool operator==(const Spectrum&, const Spectrum&) = default;
    };
    struct Oscilloscope {
        QList<float> samples;
        friend bool operator==(const Oscilloscope&, const Oscilloscope&) = default;
    };
    // Nothing is drawn in the visualizer area; the skin's background shows.
    struct Off {
        friend bool operator==(const Off&, const Off&) = default;
    };
    using Visualizer = std::variant<Spectrum, Oscilloscope, Off>;

    MainWindowStatus status;
    bool focused = true;
    QString marqueeText;
    qint64 marqueeStep = 0;       // see MarqueeLayout::stepOffset
    qint64 marqueePixels = 0;
    float volume = 0.78f;         // 0...1
    float balance = 0;            // -1 (left) ... +1
    std::optional<double> position;   // 0...1 of the item; absent: no seek thumb
    bool shuffle = false;
    bool repeatOn = false;
    bool eqOpen = false;
    bool playlistOpen = false;
    Visualizer visualizer = Off{};

    explicit MainWindowState(const MainWindowStatus& status) : status(status) {}

    // Stopped, focused, volume 0.78, marquee "Tavlen", everything else at rest.
    static const MainWindowState& idle();
    // Playing 0:03 of 0:05 at 128 kbps, 44.1 kHz stereo, a 46-character title, seek at 0.6, all
    // toggles lit and an empty spectrum.
    static const MainWindowState& webampScreenshot();

    friend bool operator==(const MainWindowState&, const MainWindowState&) = default;
};

} // namespace SkinKit
