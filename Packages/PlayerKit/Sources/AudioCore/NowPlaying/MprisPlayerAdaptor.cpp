/*
 * Exposes the MPRIS Player interface by forwarding every property read and every method call to
 * the centre that owns it. The adaptor keeps no state of its own: status, metadata, position,
 * volume and the Can* flags are computed by the centre on each read. The Seeked signal is emitted
 * from the centre's setNowPlayingInfo, not from here.
 */
#include "AudioCore/NowPlaying/MprisPlayerAdaptor.h"

#include "AudioCore/NowPlaying/MprisNowPlayingCenter.h"

namespace AudioCore {

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisNowPlayingCenter* center)
    : QDBusAbstractAdaptor(center), center_(center)
{
}

QString MprisPlayerAdaptor::playbackStatus() const
{
    return center_->playbackStatus();
}

QVariantMap MprisPlayerAdaptor::metadata() const
{
    return center_->metadata();
}

double MprisPlayerAdaptor::volume() const
{
    return center_->volume();
}

void MprisPlayerAdaptor::setVolume(double volume)
{
    // A Volume write only asks: Volume reads the old value until the owner calls the centre's
    // setVolume.
    center_->requestVolume(volume);
}

qlonglong MprisPlayerAdaptor::position() const
{
    // Read on each Get, so it follows the clock between publications rather than a stored value.
    return center_->positionMicros();
}

bool MprisPlayerAdaptor::canGoNext() const
{
    return center_->isEnabled(RemoteCommand::nextTrack);
}

bool MprisPlayerAdaptor::canGoPrevious() const
{
    return center_->isEnabled(RemoteCommand::previousTrack);
}

bool MprisPlayerAdaptor::canPlay() const
{
    return center_->isEnabled(RemoteCommand::play);
}

bool MprisPlayerAdaptor::canPause() const
{
    return center_->isEnabled(RemoteCommand::pause);
}

bool MprisPlayerAdaptor::canSeek() const
{
    return center_->isEnabled(RemoteCommand::changePlaybackPosition);
}

bool MprisPlayerAdaptor::canControl() const
{
    return center_->canControl();
}

void MprisPlayerAdaptor::Next()
{
    center_->command(RemoteCommand::nextTrack);
}

void MprisPlayerAdaptor::Previous()
{
    center_->command(RemoteCommand::previousTrack);
}

void MprisPlayerAdaptor::Pause()
{
    center_->command(RemoteCommand::pause);
}

void MprisPlayerAdaptor::PlayPause()
{
    center_->command(RemoteCommand::togglePlayPause);
}

void MprisPlayerAdaptor::Stop()
{
    center_->command(RemoteCommand::stop);
}

void MprisPlayerAdaptor::Play()
{
    center_->command(RemoteCommand::play);
}

// Range checks and the skip to the next track past the end happen in MprisNowPlayingCenter::seek,
// not here.
void MprisPlayerAdaptor::Seek(qlonglong Offset)
{
    center_->seek(Offset);
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& TrackId, qlonglong Position)
{
    center_->setPosition(TrackId, Position);
}

// Accepted so the call succeeds, but the URI is ignored.
void MprisPlayerAdaptor::OpenUri(const QString&) {}

} // namespace AudioCore
