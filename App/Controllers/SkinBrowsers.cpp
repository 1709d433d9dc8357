/*
 * Builds the library grid once, in the constructor, through the shell's factory, and builds the
 * museum grid on the first call to museumBrowser(). Both grids get the same kind of apply
 * callback, which re-emits skinChosen only while this object exists. Index changes go to whichever
 * grids exist. A museum download is trashed only after its path has been turned into a path
 * relative to the library's skins folder, and the library grid then does the move.
 */
#include "SkinBrowsers.h"

#include "Controllers/SkinLibraryModel.h"
#include "SkinBrowser/MuseumBrowserModel.h"
#include "SkinBrowser/SkinBrowserFormat.h"
#include "SkinBrowser/SkinBrowserModel.h"

#include <QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace Tavlen {

namespace {

// The browser and path are taken by value, so this coroutine's frame keeps both alive until the
// move finishes, even though the caller drops the returned task.
QCoro::Task<void> trashInSkinBrowser(std::shared_ptr<SkinBrowser::SkinBrowserModel> browser, QString relativePath)
{
    // The awaitable is bound to a local before co_await; failures raised by the move propagate out
    // of this coroutine, not to trashDownloadedMuseumSkin.
    auto moving = browser->moveToTrash(std::move(relativePath), std::nullopt);
    co_await std::move(moving);
}

} // namespace

SkinBrowsers::SkinBrowsers(std::weak_ptr<SkinLibraryModel> skinLibrary, const MakeSkinBrowser& makeSkinBrowser,
                           MakeMuseumBrowser makeMuseumBrowser, QObject* parent)
    : QObject(parent),
      skinLibrary_(std::move(skinLibrary)),
      skinBrowser_(makeSkinBrowser(apply())),
      makeMuseumBrowser_(std::move(makeMuseumBrowser))
{
}

SkinBrowsers::~SkinBrowsers() = default;

SkinBrowsers::Apply SkinBrowsers::apply()
{
    // A grid may keep this callback after SkinBrowsers is destroyed; the guarded pointer then
    // turns the call into a no-op instead of an emit on a dead object.
    return [browsers = QPointer<SkinBrowsers>(this)](const QString& path) {
        if (browsers)
            Q_EMIT browsers->skinChosen(path);
    };
}

SkinBrowser::MuseumBrowserModel& SkinBrowsers::museumBrowser()
{
    // Built only on the first call; later calls return the same model. The factory also gets a
    // guarded pointer to this object, which goes null if this object is destroyed.
    if (!museumBrowser_)
        museumBrowser_ = makeMuseumBrowser_(apply(), QPointer<SkinBrowsers>(this));
    return *museumBrowser_;
}

void SkinBrowsers::indexDidChange()
{
    skinBrowser_->indexDidChange();
    if (museumBrowser_)
        museumBrowser_->indexDidChange();
}

void SkinBrowsers::trashDownloadedMuseumSkin(const QString& path)
{
    // A destroyed library or an unchosen folder leaves folder empty, so relative stays none and
    // the error branch below runs.
    const std::optional<QString> folder = skinsFolder(skinLibrary_);
    const std::optional<QString> relative =
        folder ? SkinBrowser::SkinBrowserFormat::relativePath(path, *folder) : std::nullopt;
    if (!relative) {
        skinBrowser_->setTrashError(QStringLiteral("\u201C") + QFileInfo(path).fileName()
                                    + QStringLiteral("\u201D is not in the skins folder."));
        return;
    }
    // Not awaited: this call returns before the move to the trash has completed.
    trashInSkinBrowser(skinBrowser_, *relative);
}

std::optional<QString> SkinBrowsers::skinsFolder(const std::weak_ptr<SkinLibraryModel>& skinLibrary)
{
    const std::shared_ptr<SkinLibraryModel> library = skinLibrary.lock();
    if (!library)
        return std::nullopt;
    const std::optional<QUrl> url = library->folderURL();
    if (!url)
        return std::nullopt;
    return QDir::cleanPath(url->toLocalFile());
}

} // namespace Tavlen
