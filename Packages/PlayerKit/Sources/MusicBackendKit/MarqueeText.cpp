/*
 * Formats the scrolling title's texts from the playback state and from slider values. display
 * chooses between the idle text, buffering() and the track line, and track composes name and time.
 * The slider messages share percent, time and wholeNumber, which turn NaN, negative or
 * out-of-range inputs into finite integers before formatting.
 */
#include "MusicBackendKit/MarqueeText.h"

#include "MusicBackendKit/NowPlaying.h"
#include "Support/CheckedNumbers.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace MusicBackendKit::MarqueeText {

namespace {

// A whole number of a double, clamped to the 64-bit range; NaN counts as 0.
qint64 wholeNumber(double value)
{
    return Support::checkedInt<qint64>(value).value_or(0);
}

// Rounded percentage (halves away from zero, single precision) of a magnitude capped at 1.
qint64 percent(float magnitude)
{
    if (std::isnan(magnitude) || magnitude <= 0.0f)
        return 0;
    // For example, 1.7 is capped to 1 and gives 100, and 0.25 gives 25.
    return static_cast<qint64>(std::round(std::min(magnitude, 1.0f) * 100.0f));
}

} // namespace

QString idle()
{
    return QStringLiteral("Tavlen");
}

QString buffering()
{
    return QStringLiteral("Buffering\u2026");
}

QString name(const std::optional<QString>& artist, const QString& title)
{
    if (artist && !artist->isEmpty())
        return *artist + QStringLiteral(" - ") + title;
    return title;
}

QString time(double seconds)
{
    // For example, 185 s gives 3 minutes and 5 seconds, padded to "3:05". NaN and negative seconds
    // read "0:00".
    const qint64 whole = std::isnan(seconds) || seconds < 0 ? 0 : wholeNumber(seconds);
    const qint64 minutes = whole / 60;
    return QString::number(minutes) + QLatin1Char(':')
        + QStringLiteral("%1").arg(whole - 60 * minutes, 2, 10, QLatin1Char('0'));
}

QString track(const std::optional<QString>& artist, const QString& title,
              std::optional<double> duration, std::optional<qint64> number)
{
    QString line = name(artist, title);
    // The number is prefixed after the name is built, so it leads even the title-only form, as in
    // "3. B".
    if (number)
        line = QString::number(*number) + QStringLiteral(". ") + line;
    if (duration && *duration > 0)
        line += QStringLiteral(" (") + time(*duration) + QLatin1Char(')');
    return line;
}

QString display(const NowPlaying& nowPlaying, std::optional<qint64> number)
{
    // A missing title takes precedence over every state. Loading without an item falls through to
    // the track line.
    if (!nowPlaying.title)
        return idle();
    if (nowPlaying.state == NowPlaying::State::loading && nowPlaying.item)
        return buffering();
    return track(nowPlaying.artist, *nowPlaying.title, nowPlaying.duration, number);
}

QString volume(float volume)
{
    return QStringLiteral("Volume: ") + QString::number(percent(volume)) + QLatin1Char('%');
}

QString balance(float balance)
{
    const qint64 n = percent(std::fabs(balance));
    // Tiny values such as 0.004 or -0.004 round to 0 and read Center.
    if (n == 0)
        return QStringLiteral("Balance: Center");
    return QStringLiteral("Balance: ") + QString::number(n) + QStringLiteral("% ")
        + (balance < 0 ? QStringLiteral("Left") : QStringLiteral("Right"));
}

QString seek(double fraction, double duration)
{
    // Only the fraction is clamped to the range 0 to 1; the duration goes to time unchanged. For
    // example, 0.5 of 200 gives "1:40/3:20 (50%)".
    const double f = std::isnan(fraction) || fraction <= 0 ? 0.0 : std::min(fraction, 1.0);
    return QStringLiteral("Seek to: ") + time(duration * f) + QLatin1Char('/') + time(duration)
        + QStringLiteral(" (") + QString::number(wholeNumber(f * 100)) + QStringLiteral("%)");
}

QString equalizer(std::optional<qint64> bandHz, float gain)
{
    QString label;
    if (!bandHz)
        label = QStringLiteral("Preamp");
    else if (*bandHz > 999)
        label = QString::number(*bandHz / 1000) + QStringLiteral("KHZ");
    else
        label = QString::number(*bandHz) + QStringLiteral("HZ");

    // Rounds to one decimal with halves going upward: -1.46 gives -1.5, and -1.25 gives -1.2.
    double g = std::floor(static_cast<double>(gain) * 10 + 0.5) / 10;
    if (std::isnan(g))
        g = 0;
    // Whole gains print without a decimal point, so 3 reads "+3" and 0 gets no sign.
    const QString gainText = std::floor(g) == g
        ? QString::number(wholeNumber(g))
        : QString::number(g, 'g', QLocale::FloatingPointShortest);
    return QStringLiteral("EQ: ") + label + QLatin1Char(' ') + (g > 0 ? QStringLiteral("+") : QString())
        + gainText + QStringLiteral(" DB");
}

} // namespace MusicBackendKit::MarqueeText
