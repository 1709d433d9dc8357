// The bitrate (three characters) and sample-rate (two characters) fields of the main window,
// drawn in the skin's bitmap font.
#pragma once

#include <QString>

#include <optional>

namespace SkinKit {

struct MediaInfoText {
    // "  0" when absent or not above 0; 1000 and up as two digits and "H" (hundreds), 10000 and up
    // as a space, the first digit and "C".
    static QString kbps(std::optional<qint64> kilobitsPerSecond);
    // Whole kilohertz, rounded; three digits and more keep the second and third, one digit is
    // padded with a space.
    static QString khz(std::optional<double> sampleRateHz);
};

} // namespace SkinKit
