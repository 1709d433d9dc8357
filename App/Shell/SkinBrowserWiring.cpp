/*
 * Builds the Skins window's two grid models and hands them to SkinBrowsers as factories, which it
 * calls with an apply callback (and, for the museum grid, a pointer back to itself). Both
 * factories capture the skin library only weakly, so each index read and each download indexing
 * first locks it and yields nothing once it is gone. The library grid reads the injected index
 * provider or, when that is empty, the library's store; the museum grid always reads the store.
 * After a museum download the file is added to the library, and the library grid is told its index
 * changed.
 */
#include "SkinBrowserWiring.h"

#include "Controllers/SkinLibraryModel.h"
#include "SkinBrowser/MuseumBrowserModel.h"
#include "SkinBrowser/SkinBrowserModel.h"
#include "SkinBrowser/SkinIndexStoreReader.h"
#include "Support/Defaults.h"

namespace Tavlen {

namespace {

// The library grid's values. The museum's below have smaller pages, a shorter prefetch and a
// longer search delay. Both delays reach the models as nanoseconds.
constexpr qint64 skinBrowserPageSize = 200;
constexpr qint64 skinBrowserPrefetchDistance = 40;
constexpr std::chrono::milliseconds skinBrowserSearchDelay{150};
constexpr qint64 museumBrowserPageSize = 60;
constexpr qint64 museumBrowserPrefetchDistance = 12;
constexpr std::chrono::milliseconds museumBrowserSearchDelay{400};

// The index the skin library opens, read through the browsers' reading interface; null while no
// skins folder is chosen or the library is gone. The open's errors reach the browser model.
QCoro::Task<std::shared_ptr<SkinBrowser::SkinIndexReading>> readSkinIndex(std::weak_ptr<SkinLibraryModel> weakLibrary)
{
    // The strong reference lives in the coroutine frame, so the library stays alive across the
    // co_await below.
    const std::shared_ptr<SkinLibraryModel> library = weakLibrary.lock();
    if (!library)
        co_return std::shared_ptr<SkinBrowser::SkinIndexReading>();
    auto opening = library->openStoreIfNeeded();
    std::shared_ptr<SkinLibrary::SkinIndexStore> store = co_await std::move(opening);
    // A null store gives a null reader, the same result as a library that is gone.
    if (!store)
        co_return std::shared_ptr<SkinBrowser::SkinIndexReading>();
    // The grid reads the store only through SkinIndexReading; the reader is handed the store's
    // shared reference.
    co_return std::make_shared<SkinBrowser::SkinIndexStoreReader>(std::move(store));
}

// A museum download goes into the index; the library grid then shows it. Nothing once the grids'
// holder is gone (the application is closing).
QCoro::Task<void> indexMuseumDownload(std::weak_ptr<SkinLibraryModel> weakLibrary, QPointer<SkinBrowsers> browsers,
                                      QString path)
{
    // If either the library or the browsers are already gone, nothing is added to the index.
    const std::shared_ptr<SkinLibraryModel> library = weakLibrary.lock();
    if (!library || !browsers)
        co_return;
    auto adding = library->addDownloaded(QUrl::fromLocalFile(path));
    co_await std::move(adding);
    // Checked again after the await, because the QPointer goes null if SkinBrowsers was deleted
    // while the file was being added.
    if (browsers)
        browsers->skinBrowser().indexDidChange();
}

} // namespace

// Neither model is built here: both lambdas go to SkinBrowsers, which decides when to call them.
std::unique_ptr<SkinBrowsers> SkinBrowserWiring::make(const std::shared_ptr<SkinLibraryModel>& skinLibrary,
                                                      SkinBrowserServices services,
                                                      std::function<MuseumServices()> makeMuseumServices,
                                                      Support::Defaults& defaults, Support::Clock& clock,
                                                      Support::Sleeper& sleeper)
{
    const std::weak_ptr<SkinLibraryModel> library = skinLibrary;
    // Shared by both grids. It resolves the folder through the weak library on each call, so a
    // later folder change is seen.
    const auto folder = [library] { return SkinBrowsers::skinsFolder(library); };
    // clock and sleeper are captured by reference, so they must outlive every model this factory
    // creates.
    auto makeSkinBrowser = [library, folder, services = std::move(services), &clock,
                            &sleeper](SkinBrowsers::Apply apply) {
        // Copied on each call, because the captured services are const inside the lambda and must
        // keep the injected provider for later calls.
        SkinBrowser::SkinBrowserModel::IndexProvider index = services.index;
        if (!index)
            index = [library] { return readSkinIndex(library); };
        return SkinBrowser::SkinBrowserModel::create(
            std::move(index), folder, services.thumbnails, std::move(apply), services.removeFile,
            skinBrowserPageSize, skinBrowserPrefetchDistance,
            std::chrono::duration_cast<std::chrono::nanoseconds>(skinBrowserSearchDelay), clock, sleeper);
    };
    // defaults and sleeper are captured by reference and must outlive the museum model. The NSFW
    // getter reads false while the key has never been set.
    auto makeMuseumBrowser = [library, folder, makeMuseumServices = std::move(makeMuseumServices), &defaults,
                              &sleeper](SkinBrowsers::Apply apply,
                                        QPointer<SkinBrowsers> browsers) {
        // Runs once per factory call, so each museum model gets its own client, downloader and
        // screenshots.
        MuseumServices museum = makeMuseumServices();
        return SkinBrowser::MuseumBrowserModel::create(
            std::move(museum.client), std::move(museum.downloader), std::move(museum.screenshots), folder,
            [library] { return readSkinIndex(library); },
            [library, browsers](QString path) { return indexMuseumDownload(library, browsers, std::move(path)); },
            std::move(apply),
            [&defaults] { return defaults.boolValue(SkinBrowsers::museumShowsNSFWKey()).valueOr(false); },
            [&defaults](bool on) { defaults.set(SkinBrowsers::museumShowsNSFWKey(), on); }, museumBrowserPageSize,
            museumBrowserPrefetchDistance,
            std::chrono::duration_cast<std::chrono::nanoseconds>(museumBrowserSearchDelay), sleeper);
    };
    return std::make_unique<SkinBrowsers>(library, makeSkinBrowser, std::move(makeMuseumBrowser));
}

} // namespace Tavlen
