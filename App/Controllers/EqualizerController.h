// The equalizer's actions: the band and preamp sliders, the equalizer window's own buttons, the
// presets, preset files, and the state stored under "equalizer". The player's `eq` is the one
// truth; it changes only through Player::setEq and is stored after every change.
//
// A slider step reports sliderMoved(band, text) (band none for the preamp) for the main window's
// marquee; a preset file that cannot be read or written reports notice(text, detail).
//
// Main thread. Its panel tasks hold it by QPointer and check it after every await.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace AudioCore {
class EQState;
class Player;
struct EQPreset;
}
namespace Support {
class Defaults;
}

namespace Tavlen {

class PanelService;

class EqualizerController final : public QObject {
    Q_OBJECT

public:
    // The player and the defaults outlive the controller.
    EqualizerController(AudioCore::Player& player, Support::Defaults& defaults, std::shared_ptr<PanelService> panels,
                        QObject* parent = nullptr);

    // The gain of a slider percentage, 0 (−12 dB) … 100 (+12 dB); 45 < value < 55 snaps to 0 dB.
    static float gain(double value);

    // The stored state, when it is an equalizer state; otherwise the player keeps its own, silently.
    void restoreStored();
    // Slider values are percentages; NaN and infinities are ignored, as is a band outside 0…9.
    void setBand(int band, double value);
    void setPreamp(double value);
    // Stores the player's equalizer under "equalizer".
    void persist();
    void toggleEnabled();
    // Sets all ten gains from a level of the same percentage scale (no snapping).
    void setAllBands(double level);
    void applyPreset(const AudioCore::EQPreset& preset);
    void loadEQF();
    void saveEQF();

Q_SIGNALS:
    void sliderMoved(std::optional<int> band, const QString& marqueeText);
    void notice(const QString& text, const std::optional<QString>& detail);

private:
    void apply(const AudioCore::EQState& eq);
    static QCoro::Task<void> runLoadEQF(QPointer<EqualizerController> controller, std::shared_ptr<PanelService> panels);
    static QCoro::Task<void> runSaveEQF(QPointer<EqualizerController> controller, std::shared_ptr<PanelService> panels,
                                        AudioCore::EQState state);

    AudioCore::Player& player_;
    Support::Defaults& defaults_;
    std::shared_ptr<PanelService> panels_;
};

} // namespace Tavlen
