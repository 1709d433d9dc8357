// Playlist window texts.
#include "SkinKit/Display/PlaylistText.h"

#include "SkinKit/NumberLimits.h"

#include <cmath>
#include <limits>

namespace SkinKit {

QString PlaylistText::time(std::optional<double> seconds)
{
    if (!seconds || !std::isfinite(*seconds) || *seconds < 0)
        return {};
    // Fractions of a second are dropped before splitting, so 125.7 s has whole 125, minutes 2 and
    // rest 5, giving "2:05".
    const qint64 whole = NumberLimits::truncated(std::floor(*seconds));
    const qint64 minutes = whole / 60;
    const qint64 rest = whole - 60 * minutes;
    return QString::number(minutes) + u':' + QString::number(rest).rightJustified(2, u'0');
}

QString PlaylistText::rowNumber(qint64 index, qint64 count)
{
    // Counts below 1 are raised to 1, so an empty list still pads to width 1. With count 120 and
    // index 4, "5" gets two no-break spaces in front: "  5. ".
    const qsizetype width = QString::number(std::max<qint64>(count, 1)).size();
    const QString number = QString::number(NumberLimits::saturatingAdd(index, 1));
    return QString(std::max<qsizetype>(width - number.size(), 0), QChar(0x00A0)) + number
        + QStringLiteral(". ");
}

QString PlaylistText::displayName(const QString& artist, const QString& title,
                                  const QString& fileName)
{
    if (!artist.isEmpty() && !title.isEmpty())
        return artist + QStringLiteral(" - ") + title;
    if (!title.isEmpty())
        return title;
    return fileName;
}

QString PlaylistText::runningTime(double selectedSeconds, double totalSeconds)
{
    // leftJustified is not told to truncate, so it only pads and a longer text stays whole. An
    // unknown selected time gives an empty first part, e.g. "/3:00" padded to 18.
    return (time(selectedSeconds) + u'/' + time(totalSeconds)).leftJustified(18, u' ');
}

} // namespace SkinKit
