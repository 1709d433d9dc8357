// What the equalizer window's tests share: the player model of its fixture with a SkinFactory skin
// (graph colours included), the equalizer's root view over it, pixels of the view over one opaque
// backdrop, and mouse input on its window in skin pixels.
#pragma once

#include "../MainWindow/MainWindowRig.h"

#include "Equalizer/EQShadeView.h"
#include "Equalizer/EqualizerView.h"
#include "Equalizer/EqualizerWindowView.h"
#include "SkinWidgets/NoSkinPlaceholder.h"
#include "TavlenTestSupport/PlayerModelFixture.h"

#include "AudioCore/EQ/EQPreset.h"
#include "AudioCore/EQ/EQState.h"
#include "AudioCore/Player/Player.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

namespace EqualizerTesting {

using MainWindowTesting::FactorySkin;
using MainWindowTesting::SkinFactory;

struct EqualizerRig {
    TavlenTestSupport::PlayerModelFixture fixture;
    FactorySkin skin;
    // The panels the model opened: "openSkin" for its skin panel.
    QStringList calls() const
    {
        QStringList made;
        for (const Tavlen::PanelRequest& request : fixture.panels->openRequests)
            made << (request.message == QLatin1String("Choose a skin") ? QStringLiteral("openSkin")
                                                                      : QStringLiteral("panel ") + request.message);
        return made;
    }
    int scale;
    std::unique_ptr<Tavlen::EqualizerView> view;

    explicit EqualizerRig(int scale, bool withSkin = true, SkinFactory factory = SkinFactory())
        : skin(std::move(factory)), scale(scale)
    {
        fixture.model->windowState().setScale(scale);
        if (withSkin)
            fixture.model->setSkin(skin.skin);
        view = std::make_unique<Tavlen::EqualizerView>(Tavlen::SkinViewEnvironment{
            .model = *fixture.model,
            .controller = nullptr,
            .visualizer = nullptr,
            .clock = fixture.clock(),
            .sleeper = fixture.clock(),
            .wallClock = [this] { return fixture.wallNow(); },
        });
    }
    ~EqualizerRig() { view.reset(); }

    Tavlen::PlayerModel& model() { return *fixture.model; }
    const AudioCore::EQState& eq() const { return fixture.player->eq(); }
    AudioCore::EQState storedEQ() const
    {
        const QByteArray data = fixture.defaults.dataValue(QStringLiteral("equalizer")).valueOr(QByteArray());
        return AudioCore::EQState::fromJson(QJsonDocument::fromJson(data).object());
    }
    bool hasStoredEQ() const { return fixture.defaults.contains(QStringLiteral("equalizer")); }

    QWindow* window() const { return view->windowHandle(); }
    QPoint at(QPointF skinPoint) const { return (skinPoint * scale).toPoint(); }
    void press(QPointF skinPoint) { QTest::mousePress(window(), Qt::LeftButton, {}, at(skinPoint)); }
    void move(QPointF skinPoint) { QTest::mouseMove(window(), at(skinPoint)); }
    void release(QPointF skinPoint) { QTest::mouseRelease(window(), Qt::LeftButton, {}, at(skinPoint)); }
    void click(QPointF skinPoint)
    {
        press(skinPoint);
        release(skinPoint);
    }

    QImage rendered() const { return MainWindowTesting::renderedWidget(*view); }
    // The colour of the rendered view at a skin pixel (its top-left image pixel).
    QRgb pixel(const QImage& image, QPointF skinPoint) const { return image.pixel(at(skinPoint)); }
};

} // namespace EqualizerTesting
