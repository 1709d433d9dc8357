// The app shell over PlayerModelFixture's model: an AppDelegate whose terminate action and
// welcome sources record, for the launch, menu, welcome and quit tests.
#pragma once

#include "AppDelegate.h"
#include "PlayerModel.h"
#include "Welcome/WelcomeSources.h"

#include "TavlenTestSupport/PlayerModelFixture.h"

#include <QCoreApplication>

#include <memory>

namespace ShellTesting {

// Welcome sources over plain fields: a music folder, the folder panel's answer, and what the
// view asked for.
struct ShellWelcomeSources {
    std::optional<QString> skinsFolder;
    std::optional<QString> musicFolder;
    std::optional<QString> panelAnswer;
    std::optional<QString> selectionStatus;
    QStringList calls;
    std::function<void()> notify;

    Tavlen::WelcomeSources make()
    {
        Tavlen::WelcomeSources sources;
        sources.skinsFolderPath = [this] { return skinsFolder; };
        sources.skinsCountsText = [this] { return skinsFolder ? QStringLiteral("0 skins") : QStringLiteral("No folder chosen"); };
        sources.musicPathText = [this] { return musicFolder.value_or(QStringLiteral("No folder chosen")); };
        sources.musicStatusText = [] { return QStringLiteral("Not indexed"); };
        sources.hasMusicFolder = [this] { return musicFolder.has_value(); };
        sources.musicFolder = [this] { return musicFolder; };
        sources.musicAppeared = [this] { calls << QStringLiteral("appeared"); };
        sources.musicDisappeared = [this] { calls << QStringLiteral("disappeared"); };
        sources.askForMusicFolder = [this](const std::optional<QString>& start) {
            calls << QStringLiteral("panel at %1").arg(start.value_or(QStringLiteral("none")));
            return panelAnswer;
        };
        sources.chooseMusicFolder = [this](const QString& path) {
            calls << QStringLiteral("choose %1").arg(path);
            musicFolder = path;
            if (notify)
                notify();
        };
        sources.selectLibrarySource = [this](const QString& source) { calls << QStringLiteral("source %1").arg(source); };
        sources.selectionStatusText = [this] { return selectionStatus; };
        sources.observe = [this](QObject*, std::function<void()> changed) { notify = std::move(changed); };
        return sources;
    }
};

struct ShellRig {
    explicit ShellRig(QVariantMap stored = {}) : fixture(std::move(stored))
    {
        delegate = std::make_unique<Tavlen::AppDelegate>(
            [this] { return std::move(fixture.model); }, [this] { ++terminations; },
            [this](Tavlen::PlayerModel&) { return welcomeSources.make(); });
    }
    ~ShellRig()
    {
        delegate.reset();
        TestSupport::runPending();
    }

    Tavlen::PlayerModel& model() const { return delegate->model(); }
    // Launches and lets the deferred step run.
    void launch()
    {
        bool finished = false;
        QObject::connect(delegate.get(), &Tavlen::AppDelegate::launchFinished, [&finished] { finished = true; });
        delegate->launch();
        TavlenTestSupport::PlayerModelFixture::waitUntil([&] { return finished; });
        settle();
    }
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        TestSupport::runPending();
    }

    TavlenTestSupport::PlayerModelFixture fixture;
    ShellWelcomeSources welcomeSources;
    int terminations = 0;
    std::unique_ptr<Tavlen::AppDelegate> delegate;
};

} // namespace ShellTesting
