/*
 * Wraps a LibrarySourceController as the library sources port. Reads of the backend and the
 * selection, and reloads, go straight to the controller. The active browser model is kept wrapped
 * in a LibraryBrowserAdapter, built once at construction and again on each libraryChanged signal.
 * The rebuild runs before the port's own change handler, so that handler already sees the new
 * library(). The static browserModels gives the controller its recipe for making, hooking and
 * retiring LibraryBrowserModel instances.
 */
#include "Adapters/LibrarySourcesAdapter.h"

#include "Adapters/LibraryBrowserAdapter.h"
#include "LibraryBrowser/LibraryBrowserModel.h"

namespace Tavlen {

using LibraryBrowser::LibraryBrowserModel;
using LibraryBrowser::LibrarySourceController;

LibrarySourcesAdapter::LibrarySourcesAdapter(std::shared_ptr<LibrarySourceController> controller)
    : controller_(std::move(controller))
{
    rebuildLibrary();
    // The controller is the connection's context, so the connection ends when the controller goes;
    // the destructor also disconnects, because the lambda captures this.
    connection_ = QObject::connect(controller_.get(), &LibrarySourceController::libraryChanged, controller_.get(),
                                   [this] {
                                       rebuildLibrary();
                                       if (onLibraryChanged_)
                                           onLibraryChanged_();
                                   });
}

LibrarySourcesAdapter::~LibrarySourcesAdapter()
{
    QObject::disconnect(connection_);
}

LibrarySourceController::BrowserModels LibrarySourcesAdapter::browserModels()
{
    LibrarySourceController::BrowserModels models;
    models.make = [](std::shared_ptr<MusicBackendKit::MusicBackend> backend,
                     const LibrarySourceController::ModelSettings& settings) -> std::shared_ptr<QObject> {
        return LibraryBrowserModel::create(std::move(backend), settings.pageSize, settings.searchDelay,
                                           settings.searchLimit, settings.defaults, settings.sleeper);
    };
    // Both hooks cast the opaque QObject and do nothing when it is not a LibraryBrowserModel.
    models.setFailureHook = [](QObject& model, LibrarySourceController::ModelFailureHook hook) {
        if (auto* browser = qobject_cast<LibraryBrowserModel*>(&model))
            browser->onBackendFailure = std::move(hook);
    };
    models.disappeared = [](QObject& model) {
        if (auto* browser = qobject_cast<LibraryBrowserModel*>(&model))
            browser->disappeared();
    };
    return models;
}

std::shared_ptr<MusicBackendKit::MusicBackend> LibrarySourcesAdapter::backend() const
{
    return controller_->backend();
}

std::shared_ptr<LibraryPort> LibrarySourcesAdapter::library() const
{
    return library_;
}

void LibrarySourcesAdapter::rebuildLibrary()
{
    // A controller library that is absent or of another type leaves library() null.
    auto model = std::dynamic_pointer_cast<LibraryBrowserModel>(controller_->library());
    library_ = model ? std::make_shared<LibraryBrowserAdapter>(std::move(model)) : nullptr;
}

QString LibrarySourcesAdapter::selectedID() const
{
    return controller_->selectedID();
}

void LibrarySourcesAdapter::reload(const QString& id)
{
    controller_->reload(id);
}

} // namespace Tavlen
