/*
 * Turns library values into display strings; trackSummary() reuses duration(), and the list form
 * of countLabel() forwards the list's count and total.
 */
#include "LibraryBrowser/LibraryFormat.h"

#include "Support/CheckedNumbers.h"

#include <cmath>

namespace LibraryBrowser::LibraryFormat {

QString duration(std::optional<double> seconds)
{
    if (!seconds || !std::isfinite(*seconds))
        return QStringLiteral("\u2013:\u2013\u2013");
    // Finite, so the conversion always gives a value (clamped to the 64-bit range).
    const qint64 t = Support::checkedInt<qint64>(std::max(*seconds, 0.0)).value_or(0);
    // 65 gives "1:05"; 3725 gives "1:02:05" (3725 / 3600 = 1, 125 / 60 = 2, remainder 5).
    if (t < 3600)
        return QStringLiteral("%1:%2").arg(t / 60).arg(t % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2:%3")
        .arg(t / 3600)
        .arg((t % 3600) / 60, 2, 10, QLatin1Char('0'))
        .arg(t % 60, 2, 10, QLatin1Char('0'));
}

QString trackNumber(const MusicBackendKit::LibraryTrack& track)
{
    if (!track.trackNumber)
        return {};
    // Disc 1 or no disc number shows the track alone; disc 2, track 7 gives "2-7".
    if (track.discNumber && *track.discNumber >= 2)
        return QStringLiteral("%1-%2").arg(*track.discNumber).arg(*track.trackNumber);
    return QString::number(*track.trackNumber);
}

QString count(qint64 n, const QString& singular, const std::optional<QString>& plural)
{
    QString word;
    // Only exactly 1 is singular, so 0 and negative counts take the plural: "0 albums".
    if (n == 1)
        word = singular;
    else if (plural)
        word = *plural;
    else
        word = singular + QLatin1Char('s');
    return QString::number(n) + QLatin1Char(' ') + word;
}

QString trackSummary(qint64 count, double seconds)
{
    // The same rule as count(): 0 gives "0 tracks".
    const QString word = count == 1 ? QStringLiteral("track") : QStringLiteral("tracks");
    return QString::number(count) + QLatin1Char(' ') + word + QStringLiteral(", ") + duration(seconds);
}

std::optional<QString> countLabel(qint64 loaded, std::optional<qint64> total)
{
    if (!total)
        return std::nullopt;
    return QString::number(loaded) + QStringLiteral(" of ") + QString::number(*total);
}

std::optional<QString> countLabel(const PagedListBase& list)
{
    return countLabel(list.count(), list.total());
}

} // namespace LibraryBrowser::LibraryFormat
