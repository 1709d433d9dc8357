/*
 * Turns slider percentages, button actions, presets and preset files into equalizer states,
 * applies each to the player and stores it as compact JSON in the defaults. Each change reads the
 * player's current state, alters a copy and passes it through apply, which sets the copy and then
 * persists it. Loading and saving preset files run as detached coroutines. Each asks the panel
 * service for a path, checks the controller through its QPointer after every await, and reports
 * failures through notice.
 */
#include "EqualizerController.h"

#include "AudioCore/EQ/EQBands.h"
#include "AudioCore/EQ/EQFFile.h"
#include "AudioCore/EQ/EQPreset.h"
#include "AudioCore/EQ/EQState.h"
#include "AudioCore/Import/LocalTrackLoader.h"
#include "AudioCore/Player/Player.h"
#include "MusicBackendKit/MarqueeText.h"
#include "System/PanelService.h"
#include "Support/AtomicFile.h"
#include "Support/CancelledError.h"
#include "Support/Defaults.h"
#include "Support/RegularFile.h"
#include "Support/ThreadHop.h"
#include "Support/UserFacingError.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace Tavlen {

using AudioCore::EQState;

namespace {

// Key read by restoreStored and written by persist.
const QString storedEqualizerKey = QStringLiteral("equalizer");

PanelRequest::NameFilter eqfNameFilter(QStringList globs)
{
    return {QStringLiteral("Equalizer presets"), std::move(globs)};
}

} // namespace

EqualizerController::EqualizerController(AudioCore::Player& player, Support::Defaults& defaults,
                                         std::shared_ptr<PanelService> panels, QObject* parent)
    : QObject(parent), player_(player), defaults_(defaults), panels_(std::move(panels))
{
}

float EqualizerController::gain(double value)
{
    // Values within 5 of the middle snap to flat: 47 gives 0 dB, while 60 gives 60/100·24−12 = 2.4
    // dB and 0 gives −12 dB.
    if (std::abs(value - 50) < 5)
        value = 50;
    else
        value = std::clamp(value, 0.0, 100.0);
    return float(value / 100 * 24 - 12);
}

void EqualizerController::restoreStored()
{
    const std::optional<QByteArray> data = defaults_.dataValue(storedEqualizerKey).value();
    // With no stored value, the player keeps its current equalizer.
    if (!data)
        return;
    const QJsonDocument document = QJsonDocument::fromJson(*data);
    if (!document.isObject())
        return;
    // Any std::exception from parsing or applying is swallowed, leaving the player's state
    // unchanged.
    try {
        player_.setEq(EQState::fromJson(document.object()));
    } catch (const std::exception&) {
    }
}

void EqualizerController::apply(const EQState& eq)
{
    player_.setEq(eq);
    persist();
}

void EqualizerController::setBand(int band, double value)
{
    // Bad input returns before any change, so neither a store nor sliderMoved happens.
    if (band < 0 || band >= EQState::bandCount || !std::isfinite(value))
        return;
    const float bandGain = gain(value);
    EQState eq = player_.eq();
    eq.setBand(band, bandGain);
    apply(eq);
    // The band's frequency from EQBands, truncated to whole hertz for the marquee text.
    const qint64 hertz = qint64(AudioCore::EQBands::frequencies[std::size_t(band)]);
    // Emitted after apply, so the state is already stored when the marquee updates.
    Q_EMIT sliderMoved(band, MusicBackendKit::MarqueeText::equalizer(hertz, bandGain));
}

void EqualizerController::setPreamp(double value)
{
    if (!std::isfinite(value))
        return;
    const float preampGain = gain(value);
    EQState eq = player_.eq();
    eq.setPreamp(preampGain);
    apply(eq);
    Q_EMIT sliderMoved(std::nullopt, MusicBackendKit::MarqueeText::equalizer(std::nullopt, preampGain));
}

void EqualizerController::persist()
{
    defaults_.set(storedEqualizerKey, QJsonDocument(player_.eq().toJson()).toJson(QJsonDocument::Compact));
}

void EqualizerController::toggleEnabled()
{
    EQState eq = player_.eq();
    eq.setEnabled(!eq.isEnabled());
    apply(eq);
}

void EqualizerController::setAllBands(double level)
{
    if (!std::isfinite(level))
        return;
    // No dead zone here: 50 gives 0 dB and 47 gives −0.72 dB. Levels at or below 0 give −12 dB,
    // and levels above 100 are capped at +12 dB.
    const float allGain = level <= 0 ? -12.0f : float(std::min(level, 100.0) / 100 * 24 - 12);
    EQState eq = player_.eq();
    eq.setGains(QList<float>(EQState::bandCount, allGain));
    apply(eq);
}

void EqualizerController::applyPreset(const AudioCore::EQPreset& preset)
{
    // The preset is merged onto the current state through EQState::applying, and the result is
    // applied and stored.
    apply(player_.eq().applying(preset));
}

void EqualizerController::loadEQF()
{
    // The task is not awaited; its QPointer tells it whether the controller still exists when the
    // panel answers.
    runLoadEQF(QPointer<EqualizerController>(this), panels_);
}

void EqualizerController::saveEQF()
{
    // The state as it is now: changes made while the panel is up are not saved.
    runSaveEQF(QPointer<EqualizerController>(this), panels_, player_.eq());
}

QCoro::Task<void> EqualizerController::runLoadEQF(QPointer<EqualizerController> controller,
                                                  std::shared_ptr<PanelService> panels)
{
    PanelRequest request;
    request.message = QStringLiteral("Choose an equalizer preset file");
    request.prompt = QStringLiteral("Load");
    request.nameFilters = {eqfNameFilter({QStringLiteral("*.eqf"), QStringLiteral("*.q1")})};
    auto asking = panels->open(request);
    const std::optional<QStringList> answer = co_await std::move(asking);
    // A gone controller, a dismissed panel or an empty selection ends the load silently.
    if (!controller || !answer || answer->isEmpty())
        co_return;

    const QString path = answer->first();
    const QString name = QFileInfo(path).fileName();
    // Regular files only, bounded: a FIFO or a device neither blocks nor fills memory.
    QList<AudioCore::EQPreset> presets;
    std::optional<QString> readFailure;
    try {
        // Read and parsed on a worker, capped at the local track loader's playlist byte limit.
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
    // Checked again, since the controller may have gone during the worker's read.
    if (!controller)
        co_return;
    if (readFailure) {
        Q_EMIT controller->notice(QStringLiteral("Could not read ") + name, readFailure);
        co_return;
    }
    if (presets.isEmpty()) {
        Q_EMIT controller->notice(QStringLiteral("No preset in ") + name, std::nullopt);
        co_return;
    }
    // Only the first preset of a file holding several is applied.
    controller->apply(controller->player_.eq().applying(presets.first()));
}

QCoro::Task<void> EqualizerController::runSaveEQF(QPointer<EqualizerController> controller,
                                                  std::shared_ptr<PanelService> panels, EQState state)
{
    PanelRequest request;
    request.message = QStringLiteral("Save");
    request.prompt = QStringLiteral("Save");
    request.suggestedName = QStringLiteral("entry.eqf");
    request.defaultSuffix = QStringLiteral("eqf");
    request.nameFilters = {eqfNameFilter({QStringLiteral("*.eqf")})};
    auto asking = panels->save(request);
    const std::optional<QString> answer = co_await std::move(asking);
    // With the controller gone when the panel answers, nothing is written.
    if (!controller || !answer)
        co_return;

    // Written as a single preset named Entry1 with only the state's preamp and gains; the enabled
    // flag is not included.
    const QByteArray bytes = AudioCore::EQFFile::serialize(
        {AudioCore::EQPreset(QStringLiteral("Entry1"), state.preamp(), state.gains())});
    // Through a temporary file and a rename, so a failed save leaves an existing file whole.
    try {
        Support::AtomicFile::write(*answer, bytes);
    } catch (const Support::AtomicFileError& error) {
        Q_EMIT controller->notice(QStringLiteral("Could not save ") + QFileInfo(*answer).fileName(),
                                  error.description());
    }
}

} // namespace Tavlen
