// The two skin browser models, built on first access through the factories the launch hands in,
// and the trash action of the museum grid. Every action handed to a browser model holds the player
// model by QPointer and does nothing once it is gone; the skin library is held strongly.
#include "PlayerModel.h"

#include "Adapters/SkinLibraryAdapter.h"
#include "Ports/MuseumBrowserPort.h"
#include "Ports/SkinBrowserPort.h"
#include "Ports/SkinLibraryPort.h"
#include "SkinBrowser/SkinBrowserFormat.h"
#include "Support/Defaults.h"

#include <QFileInfo>

namespace Tavlen {

namespace {

QCoro::Task<void> indexMuseumDownload(QPointer<PlayerModel> model, std::shared_ptr<SkinLibraryPort> library,
                                      QString path)
{
    if (!model)
        co_return;
    auto adding = library->addDownloaded(path);
    co_await std::move(adding);
    if (model)
        model->skinBrowser().indexDidChange();
}

QCoro::Task<void> trashInSkinBrowser(std::shared_ptr<SkinBrowserPort> browser, QString relativePath)
{
    auto moving = browser->moveToTrash(std::move(relativePath), std::nullopt);
    co_await std::move(moving);
}

} // namespace

SkinBrowserPort& PlayerModel::skinBrowser() const
{
    if (!skinBrowser_) {
        QPointer<PlayerModel> model(const_cast<PlayerModel*>(this));
        std::shared_ptr<SkinLibraryPort> library = skinLibrary_;
        SkinBrowserActions actions;
        actions.index = [library] { return library->openStoreIfNeeded(); };
        actions.folder = [library] { return library->folder(); };
        actions.applySkin = [model](const QString& path) {
            if (model)
                model->loadSkin(path);
        };
        skinBrowser_ = makeSkinBrowser_(std::move(actions));
    }
    return *skinBrowser_;
}

MuseumBrowserPort& PlayerModel::museumBrowser()
{
    if (!museumBrowser_) {
        QPointer<PlayerModel> model(this);
        std::shared_ptr<SkinLibraryPort> library = skinLibrary_;
        MuseumBrowserActions actions;
        actions.folder = [library] { return library->folder(); };
        actions.lookup = [library] { return library->openStoreIfNeeded(); };
        actions.indexAdded = [model, library](const QString& path) { return indexMuseumDownload(model, library, path); };
        actions.applySkin = [model](const QString& path) {
            if (model)
                model->loadSkin(path);
        };
        actions.showsNSFW = [model] {
            return model ? model->defaults_.boolValue(museumShowsNSFWKey()).valueOr(false) : false;
        };
        actions.setShowsNSFW = [model](bool on) {
            if (model)
                model->defaults_.set(museumShowsNSFWKey(), on);
        };
        museumBrowser_ = makeMuseumBrowser_(std::move(actions));
    }
    return *museumBrowser_;
}

void PlayerModel::trashDownloadedMuseumSkin(const QString& path)
{
    const std::optional<QString> folder = skinLibrary_->folder();
    const std::optional<QString> relative =
        folder ? SkinBrowser::SkinBrowserFormat::relativePath(path, *folder) : std::nullopt;
    if (!relative) {
        skinBrowser().setTrashError(QStringLiteral("\u201C") + QFileInfo(path).fileName()
                                    + QStringLiteral("\u201D is not in the skins folder."));
        return;
    }
    skinBrowser();
    trashInSkinBrowser(skinBrowser_, *relative);
}

SkinLibraryModel* PlayerModel::skinLibraryModel() const
{
    auto* adapter = dynamic_cast<SkinLibraryAdapter*>(skinLibrary_.get());
    return adapter ? adapter->model().get() : nullptr;
}

} // namespace Tavlen
