// The player's status as the main window shows it, and what follows from it: the time digits and
// minus sign, the bitrate and sample-rate texts, the mono and stereo lamps and the play-state and
// working lamps. The derived values are computed on each read.
#pragma once

#include "SkinKit/Display/TimeDigits.h"
#include "SkinKit/Display/TimeMode.h"
#include "SkinKit/Display/Transport.h"

#include <QString>

#include <optional>

namespace SkinKit {

struct MainWindowStatus {
    Transport transport;
    TimeMode timeMode;
    double elapsed;                       // seconds into the current item
    double duration;                      // seconds; 0 or not finite when the source gives none
    std::optional<qint64> bitrateKbps;
    std::optional<double> sampleRate;     // hertz
    std::optional<qint64> channels;       // 1 mono, 2 stereo

    MainWindowStatus(Transport transport, TimeMode timeMode, double elapsed, double duration,
                     std::optional<qint64> bitrateKbps, std::optional<double> sampleRate,
                     std::optional<qint64> channels);

    bool showsTime() const;
    // The status layer blinks the digits while paused.
    bool blinksTime() const;
    bool showsMinus() const;
    TimeDigits digits() const;
    std::optional<QString> kbps() const;
    std::optional<QString> khz() const;
    bool stereoSelected() const;
    bool monoSelected() const;
    // The play-state lamp's sprite; absent means nothing is drawn there.
    std::optional<QString> indicator() const;
    // The narrow working lamp's sprite; absent means nothing is drawn there.
    std::optional<QString> workIndicator() const;

    friend bool operator==(const MainWindowStatus&, const MainWindowStatus&) = default;
};

} // namespace SkinKit
