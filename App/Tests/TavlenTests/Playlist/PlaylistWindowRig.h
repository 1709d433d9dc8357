// What the playlist window's view tests share: the player model of its fixture with a SkinFactory
// skin, the playlist window's root view over it (shell actions recorded), tracks in the local
// queue, pixels of the view over one opaque backdrop, and mouse input sent to its top-level
// window in skin pixels, so Qt's hit testing picks the receiver.
#pragma once

#include "../MainWindow/MainWindowRig.h"

#include "PlayerModel/PlaylistModel.h"
#include "Playlist/PlaylistView.h"
#include "Playlist/PlaylistWindowView.h"
#include "TavlenTestSupport/PlayerModelFixture.h"

#include "AudioCore/Player/Player.h"
#include "AudioCore/Track.h"
#include "SkinKit/Layout/PlaylistLayout.h"

#include <QTest>
#include <QUuid>

#include <memory>

namespace PlaylistWindowTesting {

using MainWindowTesting::FactorySkin;
using MainWindowTesting::SkinFactory;
using SkinKit::PlaylistLayout;

struct PlaylistWindowRig {
    TavlenTestSupport::PlayerModelFixture fixture;
    FactorySkin skin;
    // The panels the model opened: "openSkin", and "openFiles 1" (replacing) or "openFiles 0".
    QStringList calls() const
    {
        QStringList made;
        for (const Tavlen::PanelRequest& request : fixture.panels->openRequests) {
            if (request.message == QLatin1String("Choose a skin"))
                made << QStringLiteral("openSkin");
            else
                made << QStringLiteral("openFiles %1").arg(request.prompt == QLatin1String("Open"));
        }
        return made;
    }
    QStringList openedWindows;
    int scale;
    std::unique_ptr<Tavlen::PlaylistView> view;

    explicit PlaylistWindowRig(int scale, PlaylistLayout::Steps steps = PlaylistLayout::Steps::zero(),
                               bool shaded = false, bool withSkin = true, SkinFactory factory = SkinFactory())
        : skin(std::move(factory)), scale(scale)
    {
        fixture.model->windowState().setScale(scale);
        fixture.model->playlist().setSteps(steps);
        fixture.model->windowState().setShaded(WindowDocking::WindowKind::playlist, shaded);
        if (withSkin)
            fixture.model->setSkin(skin.skin);
        view = std::make_unique<Tavlen::PlaylistView>(environment());
    }
    ~PlaylistWindowRig()
    {
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    Tavlen::SkinViewEnvironment environment()
    {
        return Tavlen::SkinViewEnvironment{
            .model = *fixture.model,
            .controller = nullptr,
            .visualizer = nullptr,
            .clock = fixture.clock(),
            .sleeper = fixture.clock(),
            .wallClock = [this] { return fixture.wallNow(); },
            .openWindow = [this](const QString& id) { openedWindows.append(id); },
        };
    }

    Tavlen::PlayerModel& model() { return *fixture.model; }
    Tavlen::PlaylistModel& playlist() { return fixture.model->playlist(); }
    Tavlen::PlaylistWindowView* windowView() const { return view->windowView(); }
    PlaylistLayout layout() { return PlaylistLayout(playlist().steps()); }

    static AudioCore::Track track(const QString& title, double duration = 60)
    {
        AudioCore::Track made;
        made.id = QUuid::createUuid();
        made.title = title;
        made.duration = duration;
        made.source = AudioCore::Track::Source{QStringLiteral("/music/") + title + QStringLiteral(".flac")};
        return made;
    }
    // `count` tracks "Track 1" … into the local queue.
    QList<AudioCore::Track> enqueue(int count, double duration = 60)
    {
        QList<AudioCore::Track> tracks;
        for (int i = 1; i <= count; ++i)
            tracks.append(track(QStringLiteral("Track %1").arg(i), duration));
        fixture.player->enqueue(tracks);
        return tracks;
    }

    // Builds the rendered view's root at its current values (after a change of shade or steps).
    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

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
    // Shows the root view as an active top-level window.
    void activate() { MainWindowTesting::activate(*view); }

    QImage rendered() const { return MainWindowTesting::renderedWidget(*view); }
};

} // namespace PlaylistWindowTesting
