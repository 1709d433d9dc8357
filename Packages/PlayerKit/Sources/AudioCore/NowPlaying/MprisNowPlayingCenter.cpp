/*
 * Publishes the player's Now Playing state over MPRIS on D-Bus and turns incoming MPRIS calls into
 * remote commands. setNowPlayingInfo, setPlaybackState, setEnabled and setVolume store what the
 * player publishes and send PropertiesChanged only for values that really change. The adaptors
 * read the stored values back through the public getters. Position is not stored: it is worked out
 * on each read from the last publication and the injected clock. Incoming Seek and SetPosition
 * calls are checked against that position, the current track id and the length before they reach
 * targets_, which runs the handlers.
 */
#include "AudioCore/NowPlaying/MprisNowPlayingCenter.h"

#include "AudioCore/NowPlaying/MprisArtworkFolder.h"
#include "AudioCore/NowPlaying/MprisPlayerAdaptor.h"
#include "AudioCore/NowPlaying/MprisRootAdaptor.h"
#include "AudioCore/NowPlaying/NowPlayingLog.h"
#include "AudioCore/Stream/StreamMicros.h"
#include "Support/AppPaths.h"
#include "Support/CheckedNumbers.h"
#include "Support/Clock.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>

#include <algorithm>
#include <cmath>

namespace AudioCore {

namespace {

const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kNoTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");
// How far a republished position of the same item may drift from the predicted one before clients
// are told with Seeked.
constexpr double kSeekTolerance = 0.25; // seconds

// A duration that can be told in µs: finite and not negative.
std::optional<double> length(const NowPlayingInfo& info)
{
    // Unknown durations arrive as NaN or infinity and get no mpris:length. Zero passes and is kept
    // as a length of 0.
    const double seconds = info.playbackDuration;
    if (!std::isfinite(seconds) || seconds < 0)
        return std::nullopt;
    return seconds;
}

qint64 micros(double seconds)
{
    // Example: 1.5 s gives 1,500,000 µs. When checkedInt gives no qint64 for the product, the
    // result is 0.
    return Support::checkedInt<qint64>(seconds * 1e6).value_or(0);
}

bool sameItem(const NowPlayingInfo& a, const NowPlayingInfo& b)
{
    // NaN durations are treated as equal because NaN == NaN is false. Without this, every
    // publication of an item with an unknown duration would count as a new item with a new
    // trackid.
    return a.title == b.title && a.artist == b.artist && a.albumTitle == b.albumTitle
        && (a.playbackDuration == b.playbackDuration
            || (std::isnan(a.playbackDuration) && std::isnan(b.playbackDuration)));
}

} // namespace

MprisNowPlayingCenter::MprisNowPlayingCenter(QDBusConnection connection,
                                             const Support::Clock& clock, QObject* parent)
    : QObject(parent), connection_(std::move(connection)), clock_(clock)
{
    // Set before the connection check, so metadata() returns a valid NoTrack trackid even when the
    // centre stays inert.
    metadata_ = {{QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(kNoTrack))}};
    if (!connection_.isConnected()) {
        qCWarning(lcNowPlaying) << "no D-Bus session; media keys and the Now Playing display"
                                   " stay off";
        return;
    }
    // Both adaptors are children of this object, so the ExportAdaptors registration below exports
    // them and the Qt object tree deletes them with the centre.
    new MprisRootAdaptor(this);
    player_ = new MprisPlayerAdaptor(this);
    artworkFolder_ = std::make_unique<MprisArtworkFolder>(Support::AppPaths::cacheFolder()
                                                          + QStringLiteral("/now-playing"));
    if (!connection_.registerObject(objectPath(), this, QDBusConnection::ExportAdaptors))
        qCWarning(lcNowPlaying) << "could not export the MPRIS object:"
                                << connection_.lastError().message();
    if (!connection_.registerService(serviceName()))
        qCWarning(lcNowPlaying) << "could not take the MPRIS name:"
                                << connection_.lastError().message();
    // Set once the connection is up, whatever the two registrations return. It gates the
    // destructor's unregistering and every PropertiesChanged signal.
    live_ = true;
}

MprisNowPlayingCenter::~MprisNowPlayingCenter()
{
    // An inert centre registered nothing, so there is nothing to unregister.
    if (!live_)
        return;
    connection_.unregisterService(serviceName());
    connection_.unregisterObject(objectPath());
}

void MprisNowPlayingCenter::setNowPlayingInfo(const std::optional<NowPlayingInfo>& info)
{
    const auto now = clock_.now();
    if (!info) {
        published_.reset();
        // Cleared so that a later SetPosition carrying an old trackid matches nothing. itemNumber_
        // is kept, so the next item gets a fresh number.
        trackID_.clear();
        if (artworkFolder_)
            artworkFolder_->clear();
    } else {
        // A change of title, artist, album or duration starts a new trackid. For the same item,
        // the new elapsed time is compared with where the previous publication predicts playback
        // to be. Example: elapsed 10 s at rate 1, republished 2 s later at 30 s. The prediction is
        // 12 s, the gap of 18 s is more than 0.25 s, so Seeked(30,000,000) is emitted.
        const bool sameTrack = published_ && sameItem(published_->info, *info);
        if (!sameTrack)
            trackID_ = QStringLiteral("/co/quorbel/tavlen/item/%1").arg(++itemNumber_);
        else if (std::abs(info->elapsedPlaybackTime - positionSecondsAt(*published_, now))
                     > kSeekTolerance
                 && player_)
            Q_EMIT player_->Seeked(micros(std::max(0.0, info->elapsedPlaybackTime)));
        // The publication time is stored with the info, so positionSecondsAt can project the
        // position forward.
        published_ = Publication{*info, now};
    }

    QVariantMap metadata = info ? metadataFor(*info, trackID_)
                                : QVariantMap{{QStringLiteral("mpris:trackid"),
                                               QVariant::fromValue(QDBusObjectPath(kNoTrack))}};
    // Sends Metadata only when the built map differs from the last one sent. Republishing
    // unchanged info, such as a pure position update, sends nothing.
    if (metadata != metadata_) {
        metadata_ = std::move(metadata);
        propertiesChanged({{QStringLiteral("Metadata"), metadata_}});
    }
}

void MprisNowPlayingCenter::setPlaybackState(NowPlayingPlaybackState state)
{
    // std::exchange returns the old state, so the signal goes out only on a real change.
    if (std::exchange(state_, state) != state)
        propertiesChanged({{QStringLiteral("PlaybackStatus"), playbackStatus()}});
}

void MprisNowPlayingCenter::setEnabled(RemoteCommand command, bool enabled)
{
    // Sends all Can* flags at once when targets_ reports a change, because CanControl depends on
    // every command.
    if (targets_.setEnabled(command, enabled))
        propertiesChanged(canFlags());
}

bool MprisNowPlayingCenter::isEnabled(RemoteCommand command) const
{
    return targets_.isEnabled(command);
}

RemoteCommandToken MprisNowPlayingCenter::addTarget(RemoteCommand command,
                                                    RemoteCommandHandler handler)
{
    return targets_.add(command, std::move(handler));
}

void MprisNowPlayingCenter::removeTarget(RemoteCommand command, RemoteCommandToken token)
{
    targets_.remove(command, token);
}

QString MprisNowPlayingCenter::playbackStatus() const
{
    switch (state_) {
    case NowPlayingPlaybackState::playing: return QStringLiteral("Playing");
    case NowPlayingPlaybackState::paused: return QStringLiteral("Paused");
    case NowPlayingPlaybackState::stopped: return QStringLiteral("Stopped");
    }
    // Reached only for a state value outside the three enumerators.
    return QStringLiteral("Stopped");
}

qint64 MprisNowPlayingCenter::positionMicros() const
{
    // With nothing shown, Position reads 0.
    if (!published_)
        return 0;
    return micros(positionSecondsAt(*published_, clock_.now()));
}

bool MprisNowPlayingCenter::canControl() const
{
    // CanControl holds while at least one command of any kind is enabled.
    for (int command = 0; command < remoteCommandCount; ++command)
        if (targets_.isEnabled(RemoteCommand(command)))
            return true;
    return false;
}

void MprisNowPlayingCenter::command(RemoteCommand command, const RemoteCommandEvent& event)
{
    targets_.dispatch(command, event);
}

void MprisNowPlayingCenter::setVolume(double volume)
{
    // NaN and infinity are dropped rather than clamped, because std::clamp on NaN gives no usable
    // volume.
    if (!std::isfinite(volume))
        return;
    // Example: 1.4 becomes 1.0, and -0.2 becomes 0.0.
    const double clamped = std::clamp(volume, 0.0, 1.0);
    if (std::exchange(volume_, clamped) != clamped)
        propertiesChanged({{QStringLiteral("Volume"), volume_}});
}

void MprisNowPlayingCenter::requestVolume(double volume)
{
    if (!std::isfinite(volume))
        return;
    // Does not touch volume_: Volume keeps reading the old value until the owner answers with
    // setVolume.
    Q_EMIT volumeRequested(std::clamp(volume, 0.0, 1.0));
}

void MprisNowPlayingCenter::setPosition(const QDBusObjectPath& trackID, qint64 positionMicros)
{
    // Rejects calls while nothing is shown, calls naming a trackid other than the current one (so
    // a late request cannot move a newer item) and negative positions.
    if (!published_ || trackID.path() != trackID_ || positionMicros < 0)
        return;
    const std::optional<double> seconds = length(published_->info);
    // Example: a 200 s length allows up to 200,000,000 µs. With a length of 0, only 0 passes. An
    // unknown length allows any position.
    if (seconds && positionMicros > micros(*seconds))
        return;
    command(RemoteCommand::changePlaybackPosition, {double(positionMicros) / 1e6});
}

void MprisNowPlayingCenter::seek(qint64 offsetMicros)
{
    // Seek also needs changePlaybackPosition enabled, which the CanSeek flag reports. SetPosition
    // leaves that check to targets_.dispatch.
    if (!published_ || !isEnabled(RemoteCommand::changePlaybackPosition))
        return;
    const qint64 target = StreamMicros::add(positionMicros(), offsetMicros);
    // A length of 0 is how a remote output shows an unknown duration (a stream): the output
    // decides where a seek on it ends.
    const std::optional<double> seconds = length(published_->info);
    // Example: at 195 s of 200 s, an offset of +10 s gives 205,000,000 µs. That is past the
    // length, so the call skips to the next track.
    if (seconds && *seconds > 0 && target > micros(*seconds)) {
        command(RemoteCommand::nextTrack);
        return;
    }
    // Example: at 10 s, an offset of -30 s gives -20 s, which is clamped to a seek to 0.
    command(RemoteCommand::changePlaybackPosition, {double(std::max<qint64>(target, 0)) / 1e6});
}

double MprisNowPlayingCenter::positionSecondsAt(const Publication& publication,
                                                std::chrono::steady_clock::time_point now) const
{
    // Example: elapsed 30 s, rate 1, 4.5 s since publishing gives 34.5 s. With rate 0 the position
    // stays at 30 s.
    const std::chrono::duration<double> since = now - publication.at;
    double position =
        publication.info.elapsedPlaybackTime + publication.info.playbackRate * since.count();
    // Not held at the length: a length read from a header can fall short of what plays (joined
    // files), and the position never stops below what has played.
    if (!std::isfinite(position) || position < 0)
        position = 0;
    return position;
}

QVariantMap MprisNowPlayingCenter::metadataFor(const NowPlayingInfo& info, const QString& trackID)
{
    QVariantMap metadata{
        {QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackID))},
        {QStringLiteral("xesam:title"), info.title},
        {QStringLiteral("xesam:artist"), QStringList{info.artist}},
    };
    // The album is left out when absent, and length(info) leaves out durations that cannot be
    // given in µs.
    if (info.albumTitle)
        metadata.insert(QStringLiteral("xesam:album"), *info.albumTitle);
    if (const std::optional<double> seconds = length(info))
        metadata.insert(QStringLiteral("mpris:length"), micros(*seconds));
    // Publishing an item without artwork empties the artwork folder. The folder is null on an
    // inert centre, so nothing is written there.
    if (info.artwork && artworkFolder_) {
        if (const std::optional<QString> url = artworkFolder_->urlFor(*info.artwork))
            metadata.insert(QStringLiteral("mpris:artUrl"), *url);
    } else if (artworkFolder_) {
        artworkFolder_->clear();
    }
    return metadata;
}

void MprisNowPlayingCenter::propertiesChanged(const QVariantMap& changed) const
{
    if (!live_)
        return;
    QDBusMessage signal = QDBusMessage::createSignal(
        objectPath(), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"));
    // The third argument is the list of invalidated properties, which is always empty: every
    // changed value travels in the map itself.
    signal << kPlayerInterface << changed << QStringList();
    connection_.send(signal);
}

QVariantMap MprisNowPlayingCenter::canFlags() const
{
    return {
        {QStringLiteral("CanGoNext"), targets_.isEnabled(RemoteCommand::nextTrack)},
        {QStringLiteral("CanGoPrevious"), targets_.isEnabled(RemoteCommand::previousTrack)},
        {QStringLiteral("CanPlay"), targets_.isEnabled(RemoteCommand::play)},
        {QStringLiteral("CanPause"), targets_.isEnabled(RemoteCommand::pause)},
        {QStringLiteral("CanSeek"), targets_.isEnabled(RemoteCommand::changePlaybackPosition)},
        {QStringLiteral("CanControl"), canControl()},
    };
}

} // namespace AudioCore
