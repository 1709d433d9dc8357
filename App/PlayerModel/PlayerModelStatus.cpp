// The player model's read-only views of what plays (time display, marquee, placeholder, remote
// clock anchor, file information) and the HTML playlist. Everything is computed when read.
#include "PlayerModel.h"

#include "Controllers/OutputsController.h"

#include "AudioCore/Player/Player.h"
#include "AudioCore/Track.h"
#include "MusicBackendKit/MarqueeText.h"
#include "PlaybackLog.h"
#include "PlaylistModel.h"
#include "Workspace.h"
#include "SkinKit/Display/PlaylistHTML.h"
#include "Support/AtomicFile.h"

#include <QDir>
#include <QPointer>

namespace Tavlen {

using MusicBackendKit::NowPlaying;
using MusicBackendKit::OutputDevice;

namespace {

SkinKit::Transport statusTransport(NowPlaying::State state)
{
    switch (state) {
    case NowPlaying::State::stopped: return SkinKit::Transport::stopped;
    case NowPlaying::State::loading: return SkinKit::Transport::loading;
    case NowPlaying::State::playing: return SkinKit::Transport::playing;
    case NowPlaying::State::paused: return SkinKit::Transport::paused;
    }
    return SkinKit::Transport::stopped;
}

} // namespace

SkinKit::MainWindowStatus PlayerModel::mainWindowStatus(Date at) const
{
    const bool ownQueue = outputs_->playsOwnQueue();
    const std::optional<AudioCore::Track> track =
        ownQueue ? player().queue().current() : std::optional<AudioCore::Track>();
    const MusicBackendKit::NowPlaying& nowPlaying = outputs_->nowPlaying();
    const double elapsed = ownQueue ? player().currentTime() : nowPlaying.elapsedAt(at);
    const double duration = nowPlaying.duration ? *nowPlaying.duration : track ? track->duration : 0.0;

    std::optional<qint64> bitrate;
    if (track && track->bitrate)
        bitrate = *track->bitrate;
    std::optional<double> sampleRate;
    std::optional<qint64> channels;
    const std::optional<AudioCore::PlaybackFormat> format = player().currentFormat();
    if (outputs_->selectedOutput() == OutputDevice::thisMacID() && format) {
        sampleRate = format->sampleRate;
        channels = format->channels;
    } else if (track) {
        sampleRate = track->sampleRate;
        if (track->channels)
            channels = *track->channels;
    }
    return SkinKit::MainWindowStatus(statusTransport(nowPlaying.state), timeMode_, elapsed, duration, bitrate,
                                     sampleRate, channels);
}

QString PlayerModel::marqueeText() const
{
    // The skins' bitmap font has no dash wider than "-", so the notice's detail follows its text
    // after a hyphen where the placeholder puts an em dash.
    if (notice_)
        return notice_->detail ? notice_->text + QStringLiteral(" - ") + *notice_->detail : notice_->text;
    if (marqueeOverride_)
        return *marqueeOverride_;
    std::optional<qint64> number;
    if (outputs_->playsOwnQueue())
        if (const std::optional<int> index = player().queue().currentIndex())
            number = qint64(*index) + 1;
    return MusicBackendKit::MarqueeText::display(outputs_->nowPlaying(), number);
}

QString PlayerModel::placeholderText() const
{
    if (notice_)
        return notice_->detail ? notice_->text + QStringLiteral(" \u2014 ") + *notice_->detail : notice_->text;
    if (errorMessage_)
        return *errorMessage_;
    return QStringLiteral("Drop a .wsz file here or choose File \u203A Open Skin\u2026");
}

std::optional<PlayerModel::Date> PlayerModel::remoteClockAnchor() const
{
    return outputs_->nowPlaying().remoteClockAnchor(outputs_->playsOwnQueue());
}

std::optional<AudioCore::TrackInfo> PlayerModel::currentTrackInfo() const
{
    if (outputs_->playsOwnQueue()) {
        const std::optional<AudioCore::Track> track = player().queue().current();
        if (!track)
            return std::nullopt;
        return AudioCore::TrackInfo::fromTrack(*track, player().currentFormat());
    }
    if (!outputs_->nowPlaying().title)
        return std::nullopt;
    AudioCore::TrackInfo info;
    info.title = *outputs_->nowPlaying().title;
    info.artist = outputs_->nowPlaying().artist.value_or(QString());
    info.album = outputs_->nowPlaying().album;
    info.duration = outputs_->nowPlaying().duration;
    return info;
}

void PlayerModel::showFileInfo(const AudioCore::Track& track)
{
    const std::optional<AudioCore::Track> current = player().queue().current();
    const std::optional<AudioCore::PlaybackFormat> format =
        current && current->id == track.id ? player().currentFormat() : std::nullopt;
    workspace_->showFileInfo(AudioCore::TrackInfo::fromTrack(track, format));
}

void PlayerModel::generateHTMLPlaylist()
{
    // The page goes to the per-user private folder, readable by its owner only: a shared
    // temporary folder would let another user plant or read the fixed file name.
    const QString path = QDir(temporaryFolder_).filePath(htmlPlaylistFileName());
    const QString page = SkinKit::PlaylistHTML::document(playlist_->htmlEntries());
    try {
        Support::AtomicFile::write(path, page.toUtf8(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    } catch (const Support::AtomicFileError& error) {
        qCCritical(lcPlayback).noquote() << QStringLiteral("HTML playlist write failed: %1").arg(error.description());
        post(noticeNow(QStringLiteral("Couldn't write the HTML playlist"), error.description()));
        return;
    }
    // Without a browser to start (a bare X server with nothing set for text/html) the page is
    // still there: the notice says where.
    const QPointer<PlayerModel> model(this);
    workspace_->openFile(path, [model, path](const QString& reason) {
        qCWarning(lcPlayback).noquote() << QStringLiteral("HTML playlist not opened: %1").arg(reason);
        if (model)
            model->postNow(QStringLiteral("No browser opened the HTML playlist"), path);
    });
}

} // namespace Tavlen
