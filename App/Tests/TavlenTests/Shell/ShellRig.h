// The app shell over PlayerModelFixture's model: an AppDelegate whose terminate action records,
// with the real models of the welcome window beside the fixture's fakes: a skin library
// controller (home and index in a temporary folder; its index opener fails, so a pass ends with
// `skinIndexError` as the controller's error message), the music-folder settings model over a real folder backend (fake watchers), and the
// real source and fallback controllers over the fixture's two backends, and the build's software
// updater over the model's defaults, which the model reads as AppServices wires it, and a real
// desktop workspace. The folder panel answers `panelAnswer` and records where it was opened.
#pragma once

#include "Shell/AppDelegate.h"
#include "Shell/DesktopWorkspace.h"
#include "PlayerModel/PlayerModel.h"
#include "Controllers/SkinLibraryModel.h"
#include "Shell/Welcome/WelcomeModels.h"
#include "Shell/Updates/QtUpdatePrompts.h"
#include "Updates/SoftwareUpdater.h"

#include "AudioCore/Import/LocalTrackLoader.h"
#include "FolderBackendKit/FolderBackend.h"
#include "FolderBackendKit/FolderSettingsModel.h"
#include "SkinLibrary/SkinLibraryError.h"
#include "FolderBackendKitTestSupport/FakeFolderWatcher.h"
#include "TavlenTestSupport/FakeSkinIndexOpener.h"
#include "TavlenTestSupport/PlayerModelFixture.h"
#include "TavlenTestSupport/RealLibraryObjects.h"
#include "TestSupport/TemporaryFolder.h"

#include <QCoreApplication>
#include <QDir>

#include <memory>

namespace ShellTesting {

struct ShellRig {
    // The folder panel's answer, given at once.
    static QCoro::Task<std::optional<QString>> answerPanel(std::optional<QString> answer) { co_return answer; }

    // `store`, when given, is the model's defaults store in place of the fixture's in-memory one
    // (the shell's own models keep the latter); it must outlive the rig.
    explicit ShellRig(QVariantMap stored = {}, Support::Defaults* store = nullptr) : fixture(std::move(stored), store)
    {
        QDir().mkpath(home());
        QDir().mkpath(music());
        skinIndexOpener.fail(std::make_exception_ptr(
            SkinLibrary::SkinLibraryError::sqlite(14, QStringLiteral("unable to open"))));
        Tavlen::SkinLibraryModel::Environment environment;
        environment.sleeper = &fixture.clock();
        environment.panels = fixture.panels;
        environment.home = home();
        environment.openStore = skinIndexOpener.function();
        environment.makeWatcher = skinWatchers.factory();
        skinLibrary = std::make_unique<Tavlen::SkinLibraryModel>(
            fixture.defaults, temporary.filePath(QStringLiteral("index.sqlite")), std::chrono::seconds(2),
            std::move(environment));
        folderBackend = FolderBackendKit::FolderBackend::make(
            FolderBackendKit::FolderBackend::settingsProvider(fixture.defaults), nullptr, cache(),
            FolderBackendKit::FolderIndexer(&AudioCore::LocalTrackLoader::loadTrackWithNumbers, 1),
            folderWatchers.factory(), std::chrono::seconds(2), fixture.clock());
        folderSettings =
            std::make_unique<FolderBackendKit::FolderSettingsModel>(folderBackend, fixture.defaults, cache());
        library = std::make_unique<TavlenTestSupport::RealLibraryObjects>(fixture);
        updater = std::make_unique<Tavlen::SoftwareUpdater>(fixture.model->defaults(),
                                                            std::make_shared<Tavlen::QtUpdatePrompts>());
        fixture.model->setUpdater(updater.get());
        delegate = std::make_unique<Tavlen::AppDelegate>(
            Tavlen::AppDelegate::Services{
                .model = *fixture.model,
                .clock = fixture.clock(),
                .sleeper = fixture.clock(),
                .wallClock = [this] { return fixture.wallNow(); },
                .welcome =
                    Tavlen::WelcomeModels{
                        .skinLibrary = skinLibrary.get(),
                        .folderSettings = folderSettings.get(),
                        .fallback = library->fallback.get(),
                        .selection = {},
                        .chooseMusicFolder = [this](std::optional<QString> startingAt) {
                            panelCalls << startingAt.value_or(QStringLiteral("none"));
                            return answerPanel(panelAnswer);
                        },
                    },
                .panels = fixture.panels.get(),
                .workspace = &workspace,
                .updater = updater.get(),
            },
            [this] { ++terminations; });
    }
    ~ShellRig()
    {
        delegate.reset();
        fixture.model->setUpdater(nullptr);
        updater.reset();
        TestSupport::runPending();
        TestSupport::runTask(folderSettings->waitForPending());
        TestSupport::runTask(folderBackend->disconnect({}));
        folderSettings.reset();
        folderBackend.reset();
        library.reset();
        skinLibrary.reset();
        TestSupport::runPending();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    Tavlen::PlayerModel& model() const { return delegate->model(); }
    QString home() const { return temporary.filePath(QStringLiteral("home")); }
    QString music() const { return temporary.filePath(QStringLiteral("Music")); }
    QString cache() const { return temporary.filePath(QStringLiteral("FolderCache")); }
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
    TestSupport::TemporaryFolder temporary;
    TavlenTestSupport::FakeSkinIndexOpener skinIndexOpener;
    std::unique_ptr<Tavlen::SkinLibraryModel> skinLibrary;
    FolderBackendKitTestSupport::FakeFolderWatcher::Factory folderWatchers;
    FolderBackendKitTestSupport::FakeFolderWatcher::Factory skinWatchers;
    std::shared_ptr<FolderBackendKit::FolderBackend> folderBackend;
    std::unique_ptr<FolderBackendKit::FolderSettingsModel> folderSettings;
    std::unique_ptr<TavlenTestSupport::RealLibraryObjects> library;
    std::unique_ptr<Tavlen::SoftwareUpdater> updater;
    // The desktop the shell follows: its About box and its quit requests.
    Tavlen::DesktopWorkspace workspace;
    std::optional<QString> panelAnswer;
    QStringList panelCalls;
    int terminations = 0;
    std::unique_ptr<Tavlen::AppDelegate> delegate;
};

} // namespace ShellTesting
