#include "TavlenTestSupport/RealLibraryObjects.h"

#include "Adapters/LibrarySourcesAdapter.h"
#include "LibraryBrowser/RetrySchedule.h"

namespace TavlenTestSupport {

RealLibraryObjects::RealLibraryObjects(PlayerModelFixture& fixture, qint64 pageSize)
{
    LibraryBrowser::LibrarySource musicAssistantSource(fixture.musicAssistant, [] { return true; });
    LibraryBrowser::LibrarySource folderSource(fixture.folder, [] { return true; });
    sources = std::make_shared<LibraryBrowser::LibrarySourceController>(
        QList<LibraryBrowser::LibrarySource>{musicAssistantSource, folderSource}, fixture.musicAssistant->sourceID(),
        fixture.defaults, pageSize, std::chrono::milliseconds(300), 50, qint64(1) << 20, 100, fixture.clock(),
        Tavlen::LibrarySourcesAdapter::browserModels());
    fallback = std::make_shared<LibraryBrowser::LibraryFallbackController>(
        *sources, LibraryBrowser::RetrySchedule::defaultSchedule(), fixture.clock(), fixture.clock());
    outputPicker = std::make_shared<LibraryBrowser::OutputPickerModel>(
        fixture.musicAssistant, [this]() -> QCoro::Task<bool> { co_return musicAssistantConnected; });
    selection = std::make_unique<Tavlen::MusicAssistantSelectionState>();
    // The player model's library port answers the controller's active library.
    port = std::make_shared<Tavlen::LibrarySourcesAdapter>(sources);
    FakeLibrarySources* fakeSources = fixture.librarySources.get();
    const auto follow = [fakeSources, adapter = std::weak_ptr<Tavlen::LibrarySourcesAdapter>(port)] {
        const auto current = adapter.lock();
        if (!current)
            return;
        fakeSources->activeBackend = current->backend();
        fakeSources->activeLibrary = current->library();
    };
    follow();
    port->setOnLibraryChanged([fakeSources, follow] {
        follow();
        fakeSources->notifyLibraryChanged();
    });
    fallback->start();
}

RealLibraryObjects::~RealLibraryObjects()
{
    fallback->stop();
}

Tavlen::LibraryWindowView::Environment RealLibraryObjects::environment()
{
    return Tavlen::LibraryWindowView::Environment{
        .sources = sources.get(),
        .outputPicker = outputPicker.get(),
        .musicAssistantID = QStringLiteral("musicAssistant"),
        .musicAssistantSelection = selection.get(),
        .makeDiscoveryBanner = {},
        .openSettings = {},
    };
}

} // namespace TavlenTestSupport
