// The player model's state half: properties, preferences, notices, the slider and button actions,
// the transport command stream and the failure notices. The constructor and the launch steps are in
// PlayerModelLaunch.cpp.
#include "PlayerModel.h"

#include "Controllers/OutputsController.h"

#include "AudioCore/NowPlaying/NowPlayingBridge.h"
#include "AudioCore/PlaybackFailure.h"
#include "AudioCore/Player/Player.h"
#include "LibraryBrowser/PlaybackRouter.h"
#include "LibraryBrowser/ThisMacFeedState.h"
#include "MusicBackendKit/MarqueeText.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "NowPlayingRouting.h"
#include "PlaylistModel.h"
#include "PlaybackLog.h"
#include "LibraryBrowser/LibraryBrowserModel.h"
#include "LibraryBrowser/LibrarySourceController.h"
#include "Visualizer/VisualizerModel.h"
#include "Support/CancelledError.h"
#include "Support/Clock.h"
#include "Support/Defaults.h"
#include "Support/UserFacingError.h"

#include <algorithm>
#include <cmath>

namespace Tavlen {

using AudioCore::StatusNotice;
using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::MusicBackendError;
using MusicBackendKit::OutputDevice;
using MusicBackendKit::TransportCommand;

namespace {

// These keys are shared by the readers and writers below; volume and balance are stored as
// doubles.
const QString timeModePreferenceKey = QStringLiteral("timeMode");
const QString volumePreferenceKey = QStringLiteral("volume");
const QString balancePreferenceKey = QStringLiteral("balance");

// The one refusal the consumer drops: a remote output that cannot set a balance.
bool isRemoteBalanceRefusal(const std::exception_ptr& error, const TransportCommand& command,
                            const OutputDevice::ID& output)
{
    // Only a setBalance aimed at an output other than This Mac can qualify; every other command
    // returns false before the error is rethrown.
    if (command.kind != TransportCommand::Kind::setBalance || output == OutputDevice::thisMacID())
        return false;
    try {
        // An exception_ptr can only be inspected by rethrowing it; any error that is not a
        // MusicBackendError counts as a real failure.
        std::rethrow_exception(error);
    } catch (const MusicBackendError& failure) {
        return failure == MusicBackendError::unsupported(BackendCapabilities::remoteOutputs);
    } catch (...) {
        return false;
    }
}

} // namespace

void PlayerModel::readPreferences()
{
    // An absent key or a value of another type gives the fallback. The window flags are read by
    // the window state.
    const QString mode = defaults_.stringValue(timeModePreferenceKey).valueOr(QString());
    // A stored string that names no TimeMode falls back to elapsed, the same as an absent key.
    timeMode_ = Support::fromRawValue<SkinKit::TimeMode>(mode).value_or(SkinKit::TimeMode::elapsed);
}

AudioCore::Player& PlayerModel::player() const
{
    // Dereferences without a check, so it must not be called before the local player is set up.
    return *localPlayback_.player;
}

std::shared_ptr<LibraryBrowser::LibraryBrowserModel> PlayerModel::library() const
{
    return librarySources_->browserModel();
}

// Plain setters -------------------------------------------------------------------------------

void PlayerModel::setSkin(std::optional<SkinKit::Skin> skin)
{
    // Emits skinChanged on every call, even when the new skin equals the old one.
    skin_ = std::move(skin);
    Q_EMIT skinChanged();
}

void PlayerModel::setMainWindowBase(std::optional<MainWindowBase> base)
{
    mainWindowBase_ = std::move(base);
    Q_EMIT mainWindowBaseChanged();
}

void PlayerModel::setSkinName(std::optional<QString> name)
{
    assign(skinName_, std::move(name), &PlayerModel::skinNameChanged);
}

void PlayerModel::setErrorMessage(std::optional<QString> message)
{
    assign(errorMessage_, std::move(message), &PlayerModel::errorMessageChanged);
}

void PlayerModel::setNotice(std::optional<StatusNotice> notice)
{
    assign(notice_, std::move(notice), &PlayerModel::noticeChanged);
}

void PlayerModel::setPendingSkinsSource(std::optional<SkinsSource> source)
{
    assign(pendingSkinsSource_, source, &PlayerModel::pendingSkinsSourceChanged);
}

void PlayerModel::setPickingPlaylist(bool on)
{
    assign(isPickingPlaylist_, on, &PlayerModel::isPickingPlaylistChanged);
}

void PlayerModel::setMarqueeOverride(std::optional<QString> text)
{
    assign(marqueeOverride_, std::move(text), &PlayerModel::marqueeOverrideChanged);
}

void PlayerModel::setSliderFocus(std::optional<SliderFocus> focus)
{
    assign(sliderFocus_, focus, &PlayerModel::sliderFocusChanged);
}

void PlayerModel::assignVolume(float volume)
{
    assign(volume_, volume, &PlayerModel::volumeChanged);
}

void PlayerModel::assignBalance(float balance)
{
    assign(balance_, balance, &PlayerModel::balanceChanged);
}

void PlayerModel::assignTimeMode(SkinKit::TimeMode mode)
{
    assign(timeMode_, mode, &PlayerModel::timeModeChanged);
}

// Notices ---------------------------------------------------------------------------------------

void PlayerModel::post(const StatusNotice& notice)
{
    // Cancelling first keeps an older notice's timer from firing during the new notice's lifetime.
    noticeTimer_.cancel();
    setNotice(notice);
    // The delay is clamped at zero, so a notice that already expired (expiresAt two seconds ago)
    // is cleared almost at once instead of getting a negative wait.
    const auto remaining = std::max(notice.expiresAt() - clock_.now(), Support::Clock::TimePoint::duration::zero());
    noticeTimer_.start(sleeper_, remaining, [this, notice] {
        // Clears only if the shown notice is still this one, so a notice set later through
        // setNotice is not removed by this timer.
        if (notice_ == notice)
            setNotice(std::nullopt);
    });
}

StatusNotice PlayerModel::noticeNow(QString text, std::optional<QString> detail) const
{
    return StatusNotice{std::move(text), std::move(detail), clock_.now()};
}

// Time mode --------------------------------------------------------------------------------------

void PlayerModel::setTimeMode(SkinKit::TimeMode mode)
{
    // An unchanged mode returns before the preference write, so nothing is stored needlessly.
    if (mode == timeMode_)
        return;
    assignTimeMode(mode);
    defaults_.set(timeModePreferenceKey, SkinKit::rawValue(mode));
}

void PlayerModel::toggleTimeMode()
{
    assignTimeMode(timeMode_ == SkinKit::TimeMode::elapsed ? SkinKit::TimeMode::remaining
                                                           : SkinKit::TimeMode::elapsed);
    // Unlike setTimeMode, a toggle always changes the mode and therefore always writes the
    // preference.
    defaults_.set(timeModePreferenceKey, SkinKit::rawValue(timeMode_));
}

// Sliders and buttons ---------------------------------------------------------------------------

void PlayerModel::setVolume(float volume)
{
    // Non-finite input is dropped before clamping, because clamping NaN gives no meaningful level.
    if (!std::isfinite(volume))
        return;
    // For example, 1.3 becomes 1.0 and -0.2 becomes 0.0; that clamped value is what gets stored,
    // shown and sent.
    const float clamped = std::clamp(volume, 0.0f, 1.0f);
    assignVolume(clamped);
    rememberVolume(clamped);
    setSliderFocus(SliderFocus::volume());
    setMarqueeOverride(MusicBackendKit::MarqueeText::volume(clamped));
    // The command goes to the output selected at this moment, through the same stream as the
    // transport buttons.
    send(TransportCommand::setVolume(clamped));
}

void PlayerModel::setBalance(float balance)
{
    if (!std::isfinite(balance))
        return;
    float value = std::clamp(balance, -1.0f, 1.0f);
    // A dead zone snaps near-centre values to exactly 0. For example, 0.2 becomes 0, while -0.3
    // stays -0.3.
    if (std::abs(value) < 0.25f)
        value = 0;
    assignBalance(value);
    rememberBalance(value);
    setSliderFocus(SliderFocus::balance());
    setMarqueeOverride(MusicBackendKit::MarqueeText::balance(value));
    send(TransportCommand::setBalance(value));
}

// This computer's own levels only: a speaker elsewhere keeps its levels on its own side.
void PlayerModel::rememberVolume(float volume)
{
    // The level is written only while This Mac is the selected output; changes made for other
    // outputs are not persisted.
    if (outputs_->selectedOutput() == OutputDevice::thisMacID())
        defaults_.set(volumePreferenceKey, double(volume));
}

void PlayerModel::rememberBalance(float balance)
{
    if (outputs_->selectedOutput() == OutputDevice::thisMacID())
        defaults_.set(balancePreferenceKey, double(balance));
}

void PlayerModel::restoreStoredLevels()
{
    // A level that is absent, not a number, NaN or out of range leaves the player's own.
    const auto stored = [this](const QString& key, double lowest) -> std::optional<float> {
        const std::optional<double> value = defaults_.doubleValue(key).value();
        // The negated range test also rejects NaN, because every comparison with NaN is false. For
        // example, a stored volume of 1.5 is skipped, while a balance of -0.5 is applied.
        if (!value || !(*value >= lowest && *value <= 1.0))
            return std::nullopt;
        return float(*value);
    };
    if (const std::optional<float> volume = stored(volumePreferenceKey, 0.0))
        player().setVolume(*volume);
    if (const std::optional<float> balance = stored(balancePreferenceKey, -1.0))
        player().setBalance(*balance);
}

// Shuffle and repeat ask the selected output for the opposite of what it does now: the local
// player's state while it plays its own queue, else what the output's source last reported
// (an unreported state counts as off, so the first press turns it on).
void PlayerModel::toggleShuffle()
{
    const MusicBackendKit::NowPlaying& nowPlaying = outputs_->nowPlaying();
    // The reported flag counts only when the Now Playing report describes the currently selected
    // output; a report from another output reads as off.
    const bool reported = nowPlaying.output == outputs_->selectedOutput() && nowPlaying.isShuffled.value_or(false);
    const bool shuffled = outputs_->playsOwnQueue() ? player().isShuffled() : reported;
    send(TransportCommand::setShuffle(!shuffled));
}

void PlayerModel::toggleRepeat()
{
    const MusicBackendKit::NowPlaying& nowPlaying = outputs_->nowPlaying();
    const bool reported = nowPlaying.output == outputs_->selectedOutput() && nowPlaying.repeats.value_or(false);
    // Any repeat mode other than off counts as repeating, so the press sends setRepeat(false).
    const bool repeating = outputs_->playsOwnQueue() ? player().repeatMode() != AudioCore::RepeatMode::off : reported;
    send(TransportCommand::setRepeat(!repeating));
}

std::optional<double> PlayerModel::positionFraction() const
{
    // The status is taken at the current wall-clock time, so elapsed includes the time since
    // playback began.
    const SkinKit::MainWindowStatus status = mainWindowStatus(wallClock_());
    const bool active = status.transport == SkinKit::Transport::playing
        || status.transport == SkinKit::Transport::paused;
    // Returns no position when stopped, or when the duration is zero, negative or NaN (the negated
    // test also catches NaN).
    if (!active || !(status.duration > 0))
        return std::nullopt;
    // For example, 90 seconds into a 180-second track gives 0.5; an elapsed time past the duration
    // clamps to 1.
    return std::clamp(status.elapsed / status.duration, 0.0, 1.0);
}

void PlayerModel::seek(double fraction)
{
    if (!std::isfinite(fraction))
        return;
    // A seek is sent only when positionFraction reports a position. The fraction is turned into
    // seconds, so 0.25 of a 240-second track asks for 60 seconds.
    if (positionFraction()) {
        const SkinKit::MainWindowStatus status = mainWindowStatus(wallClock_());
        send(TransportCommand::seek(std::clamp(fraction, 0.0, 1.0) * status.duration));
    }
    // The slider focus and marquee override are cleared whether or not a seek was sent, which ends
    // the drag either way.
    setSliderFocus(std::nullopt);
    setMarqueeOverride(std::nullopt);
}

// Command stream --------------------------------------------------------------------------------

void PlayerModel::send(const TransportCommand& command)
{
    // The output is captured at push time, so changing the selected output later does not redirect
    // commands already queued.
    commandStream_->push(CommandPair{command, outputs_->selectedOutput()});
}

// Runs as a detached loop that outlives individual calls. It holds the model through a QPointer
// and checks it after each suspension, because the model can be destroyed while a command is in
// flight.
QCoro::Task<void> PlayerModel::consumeCommands(Support::Channel<CommandPair> channel, QPointer<PlayerModel> model)
{
    for (;;) {
        auto taking = channel.next();
        std::optional<CommandPair> pair = co_await std::move(taking);
        // An empty take means the channel has closed, and the loop ends.
        if (!pair || !model)
            co_return;
        const std::shared_ptr<MusicBackendKit::MusicBackend> backend =
            model->router_->backend(pair->output, pair->command);
        std::exception_ptr failure;
        try {
            auto transport = backend->transport(pair->command, pair->output, {});
            // Each command is awaited to completion before the next is taken, so commands reach
            // backends one at a time and in order.
            co_await std::move(transport);
        } catch (...) {
            // Every exception is caught so that one failed command does not end the loop for all
            // the commands after it.
            failure = std::current_exception();
        }
        if (!failure)
            continue;
        // The model may have gone during the await, so it is checked again before being used.
        if (!model)
            co_return;
        if (!isRemoteBalanceRefusal(failure, pair->command, pair->output))
            model->showBackendFailure(failure);
    }
}

// Failure notices -------------------------------------------------------------------------------

void PlayerModel::showPlaybackFailure(const AudioCore::PlaybackFailure& failure)
{
    // A failure with no track is logged with "-" as its title.
    const QString title = failure.track ? failure.track->title : QStringLiteral("-");
    qCCritical(lcPlayback).noquote() << QStringLiteral("could not play %1: %2").arg(title, failure.message);
    post(StatusNotice::playbackFailed(failure, clock_.now()));
}

void PlayerModel::showBackendFailure(std::exception_ptr error)
{
    QString text = QStringLiteral("Could not play");
    std::optional<QString> detail;
    QString description;
    try {
        std::rethrow_exception(error);
    } catch (const Support::CancelledError&) {
        // A cancelled command is dropped silently, with no log and no notice.
        return;
    } catch (const MusicBackendError& failure) {
        description = failure.description();
        // A non-empty backend error description replaces the generic headline and leaves no detail
        // line; an empty one keeps "Could not play".
        if (!description.isEmpty())
            text = description;
    } catch (const Support::UserFacingError& failure) {
        description = failure.description();
        // Other error types keep the generic headline and show their description as the notice's
        // detail.
        detail = description;
    } catch (const std::exception& failure) {
        description = QString::fromUtf8(failure.what());
        detail = description;
    } catch (...) {
        description = QStringLiteral("An unknown error occurred.");
        detail = description;
    }
    // Every failure that reaches this point is logged with its description, then shown as a notice
    // stamped with the current time.
    qCCritical(lcPlayback).noquote() << QStringLiteral("backend: %1").arg(description);
    post(noticeNow(text, detail));
}

} // namespace Tavlen
