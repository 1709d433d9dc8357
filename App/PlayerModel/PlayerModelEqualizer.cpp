// The player model's equalizer actions: the band and preamp sliders, the equalizer window's own
// changes, the stored state under "equalizer", and preset files. The player's `eq` is the one
// truth; it changes only through Player::setEq and is stored after every change.
#include "PlayerModel.h"

#include "AudioCore/EQ/EQBands.h"
#include "AudioCore/EQ/EQFFile.h"
#include "AudioCore/EQ/EQPreset.h"
#include "AudioCore/EQ/EQState.h"
#include "AudioCore/Import/LocalTrackLoader.h"
#include "AudioCore/Player/Player.h"
#include "MusicBackendKit/MarqueeText.h"
#include "PanelService.h"
#include "Support/AtomicFile.h"
#include "Support/CancelledError.h"
#include "Support/Defaults.h"
#include "Support/RegularFile.h"
#include "Support/ThreadHop.h"

#include <QFileInfo>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace Tavlen {

using AudioCore::EQState;

namespace {

const QString storedEqualizerKey = QStringLiteral("equalizer");

PanelRequest::NameFilter eqfNameFilter(QStringList globs)
{
    return {QStringLiteral("Equalizer presets"), std::move(globs)};
}

} // namespace

// Maps a slider value on 0…100 to a gain of −12…+12 dB, snapping anything within 5 of the centre
// to 0 dB: 47 becomes 50 and gives 0, 75 gives 75/100·24−12 = 6, and 130 is clamped to 100 and
// gives 12. Callers reject NaN and infinities before calling.
float PlayerModel::equalizerGain(double value)
{
    if (std::abs(value - 50) < 5)
        value = 50;
    else
        value = std::clamp(value, 0.0, 100.0);
    return float(value / 100 * 24 - 12);
}

// The order matters: persistEQ reads the player's eq back rather than taking this argument, so it
// must run after setEq.
void PlayerModel::applyEQ(const EQState& eq)
{
    player().setEq(eq);
    persistEQ();
}

// An out-of-range band or a non-finite value changes nothing: no gain, no slider focus and no
// marquee text.
void PlayerModel::setEQBand(int band, double value)
{
    if (band < 0 || band >= EQState::bandCount || !std::isfinite(value))
        return;
    const float gain = equalizerGain(value);
    EQState eq = player().eq();
    eq.setBand(band, gain);
    applyEQ(eq);
    // The band's centre frequency is truncated to whole hertz for the marquee text.
    const qint64 hertz = qint64(AudioCore::EQBands::frequencies[std::size_t(band)]);
    setSliderFocus(SliderFocus::equalizer(band));
    setMarqueeOverride(MusicBackendKit::MarqueeText::equalizer(hertz, gain));
}

void PlayerModel::setEQPreamp(double value)
{
    if (!std::isfinite(value))
        return;
    const float gain = equalizerGain(value);
    EQState eq = player().eq();
    eq.setPreamp(gain);
    applyEQ(eq);
    // A band of none marks the preamp as the slider under the pointer.
    setSliderFocus(SliderFocus::equalizer(std::nullopt));
    setMarqueeOverride(MusicBackendKit::MarqueeText::equalizer(std::nullopt, gain));
}

void PlayerModel::persistEQ()
{
    defaults_.set(storedEqualizerKey, QJsonDocument(player().eq().toJson()).toJson(QJsonDocument::Compact));
}

// Only the enabled flag flips; the gains and preamp stay as they were.
void PlayerModel::toggleEQEnabled()
{
    EQState eq = player().eq();
    eq.setEnabled(!eq.isEnabled());
    applyEQ(eq);
}

void PlayerModel::setAllEQBands(double level)
{
    if (!std::isfinite(level))
        return;
    // This mapping is not equalizerGain's: there is no centre snap, so 52 gives about 0.48 dB.
    // Zero or less gives −12, and anything over 100 is capped to give +12.
    const float gain = level <= 0 ? -12.0f : float(std::min(level, 100.0) / 100 * 24 - 12);
    EQState eq = player().eq();
    eq.setGains(QList<float>(EQState::bandCount, gain));
    applyEQ(eq);
}

void PlayerModel::applyEQPreset(const AudioCore::EQPreset& preset)
{
    applyEQ(player().eq().applying(preset));
}

void PlayerModel::loadEQF()
{
    // Starts the task and returns at once; the QPointer lets the task notice if the model is
    // destroyed while the panel is up.
    runLoadEQF(QPointer<PlayerModel>(this), panels_);
}

void PlayerModel::saveEQF()
{
    // The state as it is now: changes made while the panel is up are not saved.
    runSaveEQF(QPointer<PlayerModel>(this), panels_, player().eq());
}

QCoro::Task<void> PlayerModel::runLoadEQF(QPointer<PlayerModel> model, std::shared_ptr<PanelService> panels)
{
    PanelRequest request;
    request.message = QStringLiteral("Choose an equalizer preset file");
    request.prompt = QStringLiteral("Load");
    request.nameFilters = {eqfNameFilter({QStringLiteral("*.eqf"), QStringLiteral("*.q1")})};
    auto asking = panels->open(request);
    const std::optional<QStringList> answer = co_await std::move(asking);
    // Nothing happens when the model is gone, the panel was dismissed or it returned no path. Only
    // the first chosen path is read.
    if (!model || !answer || answer->isEmpty())
        co_return;

    const QString path = answer->first();
    const QString name = QFileInfo(path).fileName();
    // Regular files only, bounded: a FIFO or a device neither blocks nor fills memory.
    QList<AudioCore::EQPreset> presets;
    std::optional<QString> readFailure;
    try {
        auto reading = Support::runOnWorker([path] {
            return AudioCore::EQFFile::parse(
                Support::readRegularFile(path, AudioCore::LocalTrackLoader::maxPlaylistBytes));
        });
        presets = co_await std::move(reading);
    } catch (const Support::CancelledError&) {
        co_return;
    } catch (const Support::UserFacingError& error) {
        readFailure = error.description();
    }
    // The worker await can outlive the model, so the pointer is checked again before it is used.
    if (!model)
        co_return;
    if (readFailure) {
        model->post(model->noticeNow(QStringLiteral("Could not read ") + name, readFailure));
        co_return;
    }
    if (presets.isEmpty()) {
        model->post(model->noticeNow(QStringLiteral("No preset in ") + name, std::nullopt));
        co_return;
    }
    // Applies only the first preset, on top of the eq as it is after the read, not as it was when
    // the panel opened.
    model->applyEQ(model->player().eq().applying(presets.first()));
}

QCoro::Task<void> PlayerModel::runSaveEQF(QPointer<PlayerModel> model, std::shared_ptr<PanelService> panels,
                                          EQState state)
{
    PanelRequest request;
    request.message = QStringLiteral("Save");
    request.prompt = QStringLiteral("Save");
    request.suggestedName = QStringLiteral("entry.eqf");
    request.defaultSuffix = QStringLiteral("eqf");
    request.nameFilters = {eqfNameFilter({QStringLiteral("*.eqf")})};
    auto asking = panels->save(request);
    const std::optional<QString> answer = co_await std::move(asking);
    // A dismissed panel, or a model destroyed while it was up, writes nothing.
    if (!model || !answer)
        co_return;

    // Writes one preset named "Entry1" holding the captured preamp and gains; the enabled flag is
    // not passed to it.
    const QByteArray bytes = AudioCore::EQFFile::serialize(
        {AudioCore::EQPreset(QStringLiteral("Entry1"), state.preamp(), state.gains())});
    // Through a temporary file and a rename, so a failed save leaves an existing file whole.
    try {
        // There is no await between the check above and this point, so the model is still alive if
        // the write fails and its notice is posted.
        Support::AtomicFile::write(*answer, bytes);
    } catch (const Support::AtomicFileError& error) {
        model->post(model->noticeNow(QStringLiteral("Could not save ") + QFileInfo(*answer).fileName(),
                                     error.description()));
    }
}

} // namespace Tavlen
