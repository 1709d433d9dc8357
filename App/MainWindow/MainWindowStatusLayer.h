// The main window's status read-outs, a pure function of (skin, MainWindowStatus): the play-state
// and working lamps, the time (minus sign and four digits, blinking while paused), the bitrate and
// sample-rate texts and the mono and stereo lamps. Every rule comes from the status value.
//
// It draws only and takes no pointer input, because its drawing spans the visualizer and the
// title strip, which lie above it. Its one hit area, the time display (MainWindowLayout::
// timeHitArea), is an invisible SpriteButton beside it under the same parent, created and removed
// with it, that calls toggleTimeMode.
#pragma once

#include "SkinWidgets/SkinWidget.h"
#include "SkinWidgets/SpriteButton.h"

#include "SkinKit/Display/MainWindowStatus.h"

#include <QImage>
#include <QPointer>

#include <functional>

namespace Support {
class Sleeper;
}

namespace Tavlen {

class BlinkingView;

class MainWindowStatusLayer : public SkinWidget {
    Q_OBJECT

public:
    // `parent` also holds the time display's hit area; it should be the main window's view.
    MainWindowStatusLayer(const SkinKit::Skin& skin, const SkinKit::MainWindowStatus& status,
                          Support::Sleeper& sleeper, std::function<void()> toggleTimeMode,
                          double scale, QWidget* parent);
    ~MainWindowStatusLayer() override;

    const SkinKit::MainWindowStatus& status() const { return status_; }
    // Repaints on a change; a pause that begins starts a fresh blink.
    void setStatus(const SkinKit::MainWindowStatus& status);

    SpriteButton* timeHitArea() const { return timeHitArea_; }
    // The blink of the paused time, while paused.
    BlinkingView* blink() const { return blink_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void skinChanged() override;

private:
    void followBlink();
    const QImage& text(std::optional<QString> value, QString& key, QImage& cache);

    SkinKit::MainWindowStatus status_;
    Support::Sleeper& sleeper_;
    QPointer<SpriteButton> timeHitArea_;
    BlinkingView* blink_ = nullptr;
    QString kbpsKey_;
    QImage kbpsImage_;
    QString khzKey_;
    QImage khzImage_;
};

} // namespace Tavlen
