/*
 * Turns a known or assumed bitrate and the file's size into the bytes to hold before playback
 * starts.
 */
#include "AudioCore/Progressive/ProgressiveReadPolicy.h"

#include "Support/CheckedNumbers.h"

#include <algorithm>

namespace AudioCore {

qint64 ProgressiveReadPolicy::prerollBytes(std::optional<int> bitrateKbps, qint64 finalSize) const
{
    const double bytesPerSecond = bitrateKbps ? double(*bitrateKbps) * 125.0 : 24'000.0;
    // When checkedInt gives no value, 0 is used and the minimum applies; e.g. 320 kbit/s for 2 s
    // is 80,000, raised to 262,144.
    const qint64 preroll = Support::checkedInt<qint64>(bytesPerSecond * prerollSeconds).value_or(0);
    return std::min(std::max(preroll, minimumPrerollBytes), finalSize);
}

} // namespace AudioCore
