// The two skin browser models, built on first access over the skin library and the services the
// launch hands in, and the trash action of the museum grid. Every action handed to a browser model
// holds the player model by QPointer and does nothing once it is gone. The skin library is held
// weakly: it goes with its owners (its folder watch and waits use their clock), and a grid model
// that outlives them, deleted later, finds no folder and no index.
#include "PlayerModel.h"

#include "Controllers/SkinLibraryModel.h"
#include "SkinBrowser/MuseumBrowserModel.h"
#include "SkinBrowser/SkinBrowserFormat.h"
#include "SkinBrowser/SkinBrowserModel.h"
#include "SkinBrowser/SkinIndexStoreReader.h"
#include "Support/Defaults.h"

#include <QDir>
#include <QFileInfo>

namespace Tavlen {

namespace {

constexpr qint64 skinBrowserPageSize = 200;
constexpr qint64 skinBrowserPrefetchDistance = 40;
constexpr std::chrono::milliseconds skinBrowserSearchDelay{150};
constexpr qint64 museumBrowserPageSize = 60;
constexpr qint64 museumBrowserPrefetchDistance = 12;
constexpr std::chrono::milliseconds museumBrowserSearchDelay{400};

// The skins folder as a clean absolute path; none while no folder is chosen or the library is gone.
std::optional<QString> skinsFolder(const std::weak_ptr<SkinLibraryModel>& weakLibrary)
{
    const std::shared_ptr<SkinLibraryModel> library = weakLibrary.lock();
    if (!library)
        return std::nullopt;
    const std::optional<QUrl> url = library->folderURL();
    if (!url)
        return std::nullopt;
    return QDir::cleanPath(url->toLocalFile());
}

// The index the skin library opens, read through the browsers' reading interface; null while no
// skins folder is chosen or the library is gone. The open's errors reach the browser model.
QCoro::Task<std::shared_ptr<SkinBrowser::SkinIndexReading>> readSkinIndex(std::weak_ptr<SkinLibraryModel> weakLibrary)
{
    const std::shared_ptr<SkinLibraryModel> library = weakLibrary.lock();
    if (!library)
        co_return std::shared_ptr<SkinBrowser::SkinIndexReading>();
    auto opening = library->openStoreIfNeeded();
    std::shared_ptr<SkinLibrary::SkinIndexStore> store = co_await std::move(opening);
    if (!store)
        co_return std::shared_ptr<SkinBrowser::SkinIndexReading>();
    co_return std::make_shared<SkinBrowser::SkinIndexStoreReader>(std::move(store));
}

QCoro::Task<void> indexMuseumDownload(QPointer<PlayerModel> model, std::weak_ptr<SkinLibraryModel> weakLibrary,
                                      QString path)
{
    const std::shared_ptr<SkinLibraryModel> library = weakLibrary.lock();
    if (!model || !library)
        co_return;
    auto adding = library->addDownloaded(QUrl::fromLocalFile(path));
    co_await std::move(adding);
    if (model)
        model->skinBrowser().indexDidChange();
}

QCoro::Task<void> trashInSkinBrowser(std::shared_ptr<SkinBrowser::SkinBrowserModel> browser, QString relativePath)
{
    auto moving = browser->moveToTrash(std::move(relativePath), std::nullopt);
    co_await std::move(moving);
}

} // namespace

SkinBrowser::SkinBrowserModel& PlayerModel::skinBrowser() const
{
    if (!skinBrowser_) {
        QPointer<PlayerModel> model(const_cast<PlayerModel*>(this));
        const std::weak_ptr<SkinLibraryModel> library = skinLibrary_;
        SkinBrowser::SkinBrowserModel::IndexProvider index = skinBrowserServices_.index;
        if (!index)
            index = [library] { return readSkinIndex(library); };
        skinBrowser_ = SkinBrowser::SkinBrowserModel::create(
            std::move(index), [library] { return skinsFolder(library); }, skinBrowserServices_.thumbnails,
            [model](const QString& path) {
                if (model)
                    model->loadSkin(path);
            },
            skinBrowserServices_.removeFile, skinBrowserPageSize, skinBrowserPrefetchDistance,
            std::chrono::duration_cast<std::chrono::nanoseconds>(skinBrowserSearchDelay), clock_, sleeper_);
    }
    return *skinBrowser_;
}

SkinBrowser::MuseumBrowserModel& PlayerModel::museumBrowser()
{
    if (!museumBrowser_) {
        QPointer<PlayerModel> model(this);
        const std::weak_ptr<SkinLibraryModel> library = skinLibrary_;
        MuseumServices services = makeMuseumServices_();
        museumBrowser_ = SkinBrowser::MuseumBrowserModel::create(
            std::move(services.client), std::move(services.downloader), std::move(services.screenshots),
            [library] { return skinsFolder(library); }, [library] { return readSkinIndex(library); },
            [model, library](QString path) { return indexMuseumDownload(model, library, std::move(path)); },
            [model](const QString& path) {
                if (model)
                    model->loadSkin(path);
            },
            [model] { return model ? model->defaults_.boolValue(museumShowsNSFWKey()).valueOr(false) : false; },
            [model](bool on) {
                if (model)
                    model->defaults_.set(museumShowsNSFWKey(), on);
            },
            museumBrowserPageSize, museumBrowserPrefetchDistance,
            std::chrono::duration_cast<std::chrono::nanoseconds>(museumBrowserSearchDelay), sleeper_);
    }
    return *museumBrowser_;
}

void PlayerModel::trashDownloadedMuseumSkin(const QString& path)
{
    const std::optional<QString> folder = skinsFolder(skinLibrary_);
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

} // namespace Tavlen
