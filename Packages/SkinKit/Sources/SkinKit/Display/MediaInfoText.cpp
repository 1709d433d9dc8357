// Bitrate and sample-rate texts of the main window.
#include "SkinKit/Display/MediaInfoText.h"

#include "SkinKit/NumberLimits.h"

#include <cmath>

namespace SkinKit {

QString MediaInfoText::kbps(std::optional<qint64> kilobitsPerSecond)
{
    if (!kilobitsPerSecond)
        return QStringLiteral("  0");
    const qint64 k = *kilobitsPerSecond;
    QString text = QString::number(std::max<qint64>(k, 0));
    if (k >= 10000)
        text = text.left(1) + u'C';
    else if (k >= 1000)
        return text.left(2) + u'H';
    return text.rightJustified(3, u' ');
}

QString MediaInfoText::khz(std::optional<double> sampleRateHz)
{
    if (!sampleRateHz || !std::isfinite(*sampleRateHz))
        return QStringLiteral(" 0");
    const qint64 k = NumberLimits::truncated(std::round(*sampleRateHz / 1000));
    QString text = QString::number(std::max<qint64>(k, 0));
    if (k >= 100)
        text = text.mid(1, 2);
    else if (k < 10)
        text = text.left(1);
    // 10 to 99 keep both digits: 10 kHz reads "10", not " 1" (which would read as 1 kHz).
    return text.rightJustified(2, u' ');
}

} // namespace SkinKit
