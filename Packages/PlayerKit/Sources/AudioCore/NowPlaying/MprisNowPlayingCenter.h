// The desktop's Now Playing display and media keys: MPRIS 2 on a D-Bus connection (the session
// bus in the application), standing in for both seams of the bridge.
//
// On construction it exports /org/mpris/MediaPlayer2 (interfaces org.mpris.MediaPlayer2 and
// org.mpris.MediaPlayer2.Player) and takes the name org.mpris.MediaPlayer2.tavlen; on a
// connection that is not connected it logs once and stays inert.
//
// Mapping of the published info:
//   - Metadata: mpris:trackid /co/quorbel/tavlen/item/<n>, n raised whenever title, artist,
//     album or duration changes (…/TrackList/NoTrack while nothing is shown); xesam:title,
//     xesam:artist (a list of one), xesam:album when present, mpris:length in µs when the
//     duration is finite and not negative, mpris:artUrl a file in the private artwork folder.
//     The media type and default rate have no MPRIS field.
//   - PlaybackStatus "Playing", "Paused" or "Stopped".
//   - Position (µs) is computed when read: the published elapsed time plus the published rate
//     (1 or 0) times the time since the publication on the injected clock, within 0…length.
//   - Seeked(µs) when a publication of the same item lands more than 0.25 s from where the
//     previous publication's rate would have put it; PropertiesChanged for Metadata and
//     PlaybackStatus when they change, and for the Can* flags when commands are enabled or
//     disabled.
// Incoming calls: Play, Pause, PlayPause, Stop, Next and Previous run the handlers of those
// commands; SetPosition(trackid, µs) runs changePlaybackPosition in seconds, only for the
// current trackid and 0 ≤ position ≤ length. Seek(offset µs), while something is shown and
// CanSeek holds, moves from the position Position reads: below 0 it runs changePlaybackPosition
// at 0, beyond a known length above 0 it runs nextTrack, otherwise changePlaybackPosition at the
// sum. Neither call sends Seeked itself: the publication that follows the jump does. OpenUri
// does nothing. Any client on the bus may call, as MPRIS intends.
//
// Beyond the bridge's seams, for the owner to connect: Raise emits raiseRequested (CanRaise is
// true); Volume reads what setVolume last published (1 until then, PropertiesChanged when it
// changes), and a client's write emits volumeRequested with the value clamped to 0…1 (a value
// that is not a number is ignored) without changing what Volume reads: the owner's answer,
// setVolume, does.
//
// Main thread: D-Bus calls arrive through this object's event loop.
#pragma once

#include "AudioCore/NowPlaying/NowPlayingInfoCenter.h"
#include "AudioCore/NowPlaying/RemoteCommandCenter.h"
#include "AudioCore/NowPlaying/RemoteCommandTargets.h"

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

#include <memory>

class QDBusObjectPath;

namespace Support {
class Clock;
}

namespace AudioCore {

class MprisArtworkFolder;
class MprisPlayerAdaptor;

class MprisNowPlayingCenter final : public QObject,
                                    public NowPlayingInfoCenter,
                                    public RemoteCommandCenter {
    Q_OBJECT

public:
    static QString serviceName() { return QStringLiteral("org.mpris.MediaPlayer2.tavlen"); }
    static QString objectPath() { return QStringLiteral("/org/mpris/MediaPlayer2"); }

    // `clock` must outlive the centre. The artwork folder is "now-playing" in the cache folder.
    MprisNowPlayingCenter(QDBusConnection connection, const Support::Clock& clock,
                          QObject* parent = nullptr);
    ~MprisNowPlayingCenter() override;

    // NowPlayingInfoCenter
    void setNowPlayingInfo(const std::optional<NowPlayingInfo>& info) override;
    void setPlaybackState(NowPlayingPlaybackState state) override;

    // RemoteCommandCenter
    void setEnabled(RemoteCommand command, bool enabled) override;
    bool isEnabled(RemoteCommand command) const override;
    RemoteCommandToken addTarget(RemoteCommand command, RemoteCommandHandler handler) override;
    void removeTarget(RemoteCommand command, RemoteCommandToken token) override;

    // What the D-Bus side reads and calls.
    QString playbackStatus() const;
    QVariantMap metadata() const { return metadata_; }
    qint64 positionMicros() const;
    bool canControl() const;
    void command(RemoteCommand command, const RemoteCommandEvent& event = {});
    void setPosition(const QDBusObjectPath& trackID, qint64 positionMicros);
    void seek(qint64 offsetMicros);

    // The player's volume, 0…1, as the desktop shows it.
    double volume() const { return volume_; }
    void setVolume(double volume);
    // A client's write of Volume.
    void requestVolume(double volume);

Q_SIGNALS:
    // A client asked for the player's windows.
    void raiseRequested();
    // A client set Volume: the volume it asked for, 0…1.
    void volumeRequested(double volume);

private:
    struct Publication {
        NowPlayingInfo info;
        std::chrono::steady_clock::time_point at;
    };

    double positionSecondsAt(const Publication& publication,
                             std::chrono::steady_clock::time_point now) const;
    QVariantMap metadataFor(const NowPlayingInfo& info, const QString& trackID);
    void propertiesChanged(const QVariantMap& changed) const;
    QVariantMap canFlags() const;

    QDBusConnection connection_;
    const Support::Clock& clock_;
    bool live_ = false;
    MprisPlayerAdaptor* player_ = nullptr;
    std::unique_ptr<MprisArtworkFolder> artworkFolder_;
    RemoteCommandTargets targets_;
    std::optional<Publication> published_;
    QString trackID_;
    quint64 itemNumber_ = 0;
    QVariantMap metadata_;
    NowPlayingPlaybackState state_ = NowPlayingPlaybackState::stopped;
    double volume_ = 1.0;
};

} // namespace AudioCore
