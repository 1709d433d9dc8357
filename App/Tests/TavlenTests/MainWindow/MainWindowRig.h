// What the main window's view tests share: a SkinFactory skin (every sprite its own colour,
// visualizer colours set), the renderer's picture of a state and ours of a widget over one opaque
// backdrop, a visualizer model on a scripted source and a manual ticker, and a MainWindowView
// whose actions are recorded by name.
#pragma once

#include "MainWindow/MainWindowView.h"
#include "Visualizer/VisualizerModel.h"

#include "SkinKit/Rendering/ImageDiff.h"
#include "SkinKit/Rendering/MainWindowRenderer.h"
#include "SkinKit/Rendering/MainWindowState.h"
#include "SkinKit/Skin.h"
#include "SkinKit/SkinParser.h"
#include "SkinKitTestSupport/SkinFactory.h"
#include "Support/InMemoryDefaults.h"
#include "Support/ManualClock.h"
#include "TavlenTestSupport/ManualFrameTicker.h"
#include "TavlenTestSupport/ScriptedVisualizerSource.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QWindow>

#include <memory>

namespace MainWindowTesting {

using SkinKitTestSupport::SkinFactory;

inline SkinFactory colouredFactory()
{
    SkinFactory factory;
    factory.member("viscolor.txt", SkinFactory::visColorText(24));
    return factory;
}

// A parsed factory skin, with the colour any sprite pixel should have.
struct FactorySkin {
    SkinFactory factory;
    SkinKit::Skin skin;

    explicit FactorySkin(SkinFactory made = colouredFactory())
        : factory(std::move(made)), skin(SkinKit::SkinParser::parse(factory.archive()))
    {
    }

    QRgb sprite(const QString& name, QPoint offset = {}) const
    {
        const std::optional<SkinKit::Skin::Resolved> resolved = skin.resolve(name);
        if (!resolved)
            return 0;
        return factory.expectedColor(resolved->sheet, resolved->rect.topLeft().toPoint() + offset);
    }
};

// The skin without one of its sheets (the parser would generate a stand-in for it).
inline SkinKit::Skin withoutSheet(const SkinKit::Skin& skin, const QString& sheet)
{
    QHash<QString, QImage> sheets = skin.sheets();
    sheets.remove(sheet);
    return SkinKit::Skin(sheets, skin.visColors(), skin.region(), skin.playlistStyle(), {}, {},
                         skin.cursors(), {});
}

inline constexpr QRgb backdropColour = 0xff010203;

// The widget drawn over the opaque backdrop; nothing of the window's own background.
inline QImage renderedWidget(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(backdropColour);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

inline QImage renderedReference(const SkinKit::Skin& skin, const SkinKit::MainWindowState& state,
                                int scale)
{
    QImage image(275 * scale, 116 * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(backdropColour);
    QPainter painter(&image);
    painter.drawImage(0, 0, SkinKit::MainWindowRenderer::render(skin, state, scale, false));
    return image;
}

// Skin rectangles scaled into image pixels, for ImageDiff's ignored list.
inline QList<QRect> scaledRects(const QList<QRectF>& rects, int scale)
{
    QList<QRect> scaled;
    for (const QRectF& rect : rects)
        scaled.append(QRectF(rect.topLeft() * scale, rect.size() * scale).toAlignedRect());
    return scaled;
}

inline SkinKit::MainWindowStatus stoppedStatus()
{
    return SkinKit::MainWindowStatus(SkinKit::Transport::stopped, SkinKit::TimeMode::elapsed, 0, 0,
                                     std::nullopt, std::nullopt, std::nullopt);
}

// Makes the widget's window the active one (offscreen has no window manager to do it).
inline void activate(QWidget& widget)
{
    widget.show();
    QApplication::setActiveWindow(widget.window());
}

inline void deactivate(QWidget& widget)
{
    QApplication::setActiveWindow(nullptr);
    Q_UNUSED(widget);
}

struct MainWindowRig {
    Support::ManualClock clock;
    FactorySkin skin;
    Support::InMemoryDefaults defaults;
    TavlenTestSupport::ScriptedVisualizerSource source;
    TavlenTestSupport::ManualFrameTicker* ticker = nullptr;
    std::unique_ptr<Tavlen::VisualizerModel> visualizer;
    QStringList calls;
    QList<double> fractions;
    std::unique_ptr<Tavlen::MainWindowView> view;

    explicit MainWindowRig(int scale, std::optional<Tavlen::MainWindowView::Values> values = {},
                           SkinFactory factory = colouredFactory())
        : skin(std::move(factory))
    {
        auto manual = std::make_unique<TavlenTestSupport::ManualFrameTicker>();
        ticker = manual.get();
        visualizer = std::make_unique<Tavlen::VisualizerModel>(source, skin.skin.visColors(),
                                                               defaults, std::move(manual));
        visualizer->setScale(scale);
        visualizer->applyLayout();
        visualizer->start();
        Tavlen::MainWindowView::Values initial = values.value_or(defaultValues());
        view = std::make_unique<Tavlen::MainWindowView>(skin.skin, std::move(initial), actions(),
                                                        clock, visualizer.get(), scale, nullptr);
    }

    static Tavlen::MainWindowView::Values defaultValues()
    {
        return Tavlen::MainWindowView::Values{.status = stoppedStatus()};
    }

    Tavlen::MainWindowView::Actions actions()
    {
        using Layout = SkinKit::MainWindowLayout;
        Tavlen::MainWindowView::Actions made;
        made.titleBar.toggleShade = [this] { calls.append("shade"); };
        made.clutterBar.toggleAlwaysOnTop = [this] { calls.append("alwaysOnTop"); };
        made.clutterBar.toggleDoubleSize = [this] { calls.append("doubleSize"); };
        made.clutterBar.currentTrackInfo = [] { return std::optional<AudioCore::TrackInfo>(); };
        made.clutterBar.beep = [this] { calls.append("beep"); };
        made.transport = [this](Layout::Transport which) {
            static const char* names[] = {"previous", "play", "pause", "stop", "next", "eject"};
            calls.append(names[int(which)]);
        };
        made.toggleTimeMode = [this] { calls.append("timeMode"); };
        made.toggle = [this](SkinKit::MainSliders::Toggle which) {
            static const char* names[] = {"shuffle", "repeat", "equalizer", "playlist"};
            calls.append(names[int(which)]);
        };
        made.setVolume = [this](float volume) {
            calls.append("volume");
            fractions.append(double(volume));
        };
        made.setBalance = [this](float balance) {
            calls.append("balance");
            fractions.append(double(balance));
        };
        made.clearFocus = [this] { calls.append("clearFocus"); };
        made.positionChange = [this](double f) {
            calls.append("positionChange");
            fractions.append(f);
        };
        made.positionCommit = [this](double f) {
            calls.append("seek");
            fractions.append(f);
        };
        return made;
    }

    QWindow* window() const { return view->windowHandle(); }

    // The base the player model would keep: the renderer's, at scale 1, by focus.
    void useRenderedBase()
    {
        view->setBase(Tavlen::MainWindowBase{
            SkinKit::MainWindowRenderer::renderBase(skin.skin, true, 1),
            SkinKit::MainWindowRenderer::renderBase(skin.skin, false, 1)});
    }
};

} // namespace MainWindowTesting
