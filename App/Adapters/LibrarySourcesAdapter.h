// The library sources port over the real LibrarySourceController: the active backend, and the
// active browser model behind a LibraryPort adapter, made again whenever the controller builds a
// new browser model. Main thread.
#pragma once

#include "LibraryBrowser/LibrarySourceController.h"
#include "Ports/LibrarySourcesPort.h"

#include <QObject>

#include <functional>
#include <memory>

namespace LibraryBrowser {
class LibrarySourceController;
}

namespace Tavlen {

class LibraryBrowserAdapter;

class LibrarySourcesAdapter final : public LibrarySourcesPort {
public:
    explicit LibrarySourcesAdapter(std::shared_ptr<LibraryBrowser::LibrarySourceController> controller);
    ~LibrarySourcesAdapter() override;

    // The browser models the controller makes: LibraryBrowserModel::create over the source's
    // backend, its failure report and disappeared().
    static LibraryBrowser::LibrarySourceController::BrowserModels browserModels();

    // LibrarySourcesPort
    std::shared_ptr<MusicBackendKit::MusicBackend> backend() const override;
    std::shared_ptr<LibraryPort> library() const override;
    QString selectedID() const override;
    void reload(const QString& id) override;
    void setOnLibraryChanged(std::function<void()> handler) override { onLibraryChanged_ = std::move(handler); }

private:
    void rebuildLibrary();

    std::shared_ptr<LibraryBrowser::LibrarySourceController> controller_;
    std::shared_ptr<LibraryBrowserAdapter> library_;
    std::function<void()> onLibraryChanged_;
    QMetaObject::Connection connection_;
};

} // namespace Tavlen
