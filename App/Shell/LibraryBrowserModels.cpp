/*
 * Gives the library source controller three callbacks that create LibraryBrowserModel instances
 * and later reach them through a plain QObject handle.
 */
#include "LibraryBrowserModels.h"

#include "LibraryBrowser/LibraryBrowserModel.h"

namespace Tavlen {

using LibraryBrowser::LibraryBrowserModel;
using LibraryBrowser::LibrarySourceController;

LibrarySourceController::BrowserModels libraryBrowserModels()
{
    LibrarySourceController::BrowserModels models;
    models.make = [](std::shared_ptr<MusicBackendKit::MusicBackend> backend,
                     const LibrarySourceController::ModelSettings& settings) -> std::shared_ptr<QObject> {
        // Passes the controller's settings through field by field, moving the backend pointer in.
        return LibraryBrowserModel::create(std::move(backend), settings.pageSize, settings.searchDelay,
                                           settings.searchLimit, settings.defaults, settings.sleeper);
    };
    models.setFailureHook = [](QObject& model, LibrarySourceController::ModelFailureHook hook) {
        // qobject_cast lets any other QObject class pass silently: the hook is dropped and nothing
        // is called.
        if (auto* browser = qobject_cast<LibraryBrowserModel*>(&model))
            browser->onBackendFailure = std::move(hook);
    };
    models.disappeared = [](QObject& model) {
        if (auto* browser = qobject_cast<LibraryBrowserModel*>(&model))
            browser->disappeared();
    };
    return models;
}

} // namespace Tavlen
