// Values the main window derives from the player's status.
#include "SkinKit/Display/MainWindowStatus.h"

#include "SkinKit/Display/MediaInfoText.h"

namespace SkinKit {

// Fields are stored as given; every accessor below derives its value on each call, so nothing
// needs refreshing after a field changes.
MainWindowStatus::MainWindowStatus(Transport transport, TimeMode timeMode, double elapsed,
                                   double duration, std::optional<qint64> bitrateKbps,
                                   std::optional<double> sampleRate, std::optional<qint64> channels)
    : transport(transport)
    , timeMode(timeMode)
    , elapsed(elapsed)
    , duration(duration)
    , bitrateKbps(bitrateKbps)
    , sampleRate(sampleRate)
    , channels(channels)
{
}

bool MainWindowStatus::showsTime() const
{
    return transport != Transport::stopped;
}

// Time is shown while loading, playing or paused, but blinks only while paused.
bool MainWindowStatus::blinksTime() const
{
    return transport == Transport::paused;
}

bool MainWindowStatus::showsMinus() const
{
    return transport != Transport::stopped && timeMode == TimeMode::remaining;
}

// Loading and paused still show the real digits; only stopped is blank.
TimeDigits MainWindowStatus::digits() const
{
    if (transport == Transport::stopped)
        return TimeDigits::blank();
    return TimeDigits::shown(timeMode, elapsed, duration);
}

// Stopped hides the field altogether. A missing bitrate while playing is passed on to
// MediaInfoText, which gives its zero text.
std::optional<QString> MainWindowStatus::kbps() const
{
    if (transport == Transport::stopped)
        return std::nullopt;
    return MediaInfoText::kbps(bitrateKbps);
}

std::optional<QString> MainWindowStatus::khz() const
{
    if (transport == Transport::stopped)
        return std::nullopt;
    return MediaInfoText::khz(sampleRate);
}

// An absent channel count, or any count other than 1 or 2, lights neither lamp.
bool MainWindowStatus::stereoSelected() const
{
    return transport != Transport::stopped && channels == 2;
}

bool MainWindowStatus::monoSelected() const
{
    return transport != Transport::stopped && channels == 1;
}

// Loading draws no play-state lamp; the working lamp shows it instead.
std::optional<QString> MainWindowStatus::indicator() const
{
    switch (transport) {
    case Transport::stopped: return QStringLiteral("MAIN_STOPPED_INDICATOR");
    case Transport::loading: return std::nullopt;
    case Transport::playing: return QStringLiteral("MAIN_PLAYING_INDICATOR");
    case Transport::paused: return QStringLiteral("MAIN_PAUSED_INDICATOR");
    }
    // Reached only for a value outside the enumerators.
    return std::nullopt;
}

std::optional<QString> MainWindowStatus::workIndicator() const
{
    switch (transport) {
    case Transport::loading: return QStringLiteral("MAIN_WORKING_INDICATOR");
    case Transport::playing: return QStringLiteral("MAIN_NOT_WORKING_INDICATOR");
    case Transport::stopped:
    case Transport::paused: return std::nullopt;
    }
    return std::nullopt;
}

} // namespace SkinKit
