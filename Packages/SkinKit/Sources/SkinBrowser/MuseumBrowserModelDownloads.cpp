// The museum grid's ties to the local skin library: the badges of skins the library already
// holds (downloaded), the cell's main action with the downloads it starts (downloads), the
// refresh after the index changed, and the cells' screenshots.
//
// Badge and download tasks are kept in no field and never cancelled: their results are keyed by
// MD5 and stay true whichever page is on screen. They hold the model by QPointer and their
// collaborators (the downloader, copies of the closures) in their own frames, so a download goes
// on to its end after the model is gone and then touches nothing of it.
#include "SkinBrowser/MuseumBrowserModel.h"

#include "SkinBrowser/FailureMessage.h"
#include "SkinBrowser/MuseumBrowserLogging.h"
#include "SkinBrowser/SkinBrowserFormat.h"

#include "SkinMuseum/MuseumDownloadResult.h"

#include <QPointer>
#include <QStringList>

#include <exception>
#include <utility>

namespace SkinBrowser {

using SkinMuseum::MuseumDownloadResult;
using SkinMuseum::MuseumSkin;

// Entries of downloaded and downloads ------------------------------------------------------------

void MuseumBrowserModel::setDownloaded(const QString& md5, const QString& path)
{
    downloaded_.insert(md5, path);
    Q_EMIT downloadedEntryChanged(md5);
    Q_EMIT downloadedChanged();
}

void MuseumBrowserModel::removeDownloaded(const QString& md5)
{
    downloaded_.remove(md5);
    Q_EMIT downloadedEntryChanged(md5);
    Q_EMIT downloadedChanged();
}

void MuseumBrowserModel::setDownload(const QString& md5, MuseumDownloadState state)
{
    downloads_.insert(md5, std::move(state));
    Q_EMIT downloadEntryChanged(md5);
    Q_EMIT downloadsChanged();
}

void MuseumBrowserModel::removeDownload(const QString& md5)
{
    downloads_.remove(md5);
    Q_EMIT downloadEntryChanged(md5);
    Q_EMIT downloadsChanged();
}

// Badges -----------------------------------------------------------------------------------------

void MuseumBrowserModel::indexDidChange()
{
    [[maybe_unused]] QCoro::Task<void> badging = badge(items_);
}

bool MuseumBrowserModel::isDownloaded(const MuseumSkin& skin) const
{
    return downloaded_.contains(skin.md5);
}

QCoro::Task<void> MuseumBrowserModel::badge(QList<MuseumSkin> skins)
{
    if (skins.isEmpty())
        co_return;
    const std::optional<QString> folder = folder_();
    if (!folder)
        co_return;
    QPointer<MuseumBrowserModel> self(this);
    // A download that ends while the index is read is newer than what the read can tell: its
    // badge stays whatever this lookup answers.
    const quint64 began = downloadsEnded_;
    // The frame keeps its own copy: a lookup written as a coroutine lambda keeps its captures in
    // the function object while the task runs.
    const Lookup lookup = lookup_;
    QHash<QString, SkinLibrary::SkinRecord> records;
    std::exception_ptr failure;
    try {
        auto looking = lookup();
        const std::shared_ptr<SkinIndexReading> reader = co_await std::move(looking);
        if (!reader)
            co_return;
        QStringList md5s;
        md5s.reserve(skins.size());
        for (const MuseumSkin& skin : skins)
            md5s.append(skin.md5);
        auto reading = reader->skinsWithMD5s(std::move(md5s));
        records = co_await std::move(reading);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (const std::optional<QString> message = failureMessage(failure))
            qCCritical(lcMuseumBrowser, "museum badge lookup failed: %s", qUtf8Printable(*message));
        co_return;
    }
    if (!self)
        co_return;
    for (const MuseumSkin& skin : skins) {
        if (!records.contains(skin.md5) && downloadEndedAt_.value(skin.md5) <= began)
            removeDownloaded(skin.md5);
    }
    for (auto record = records.cbegin(); record != records.cend(); ++record)
        setDownloaded(record.key(), SkinBrowserFormat::fileURL(*folder, record->primaryPath));
}

// The main action and its download ---------------------------------------------------------------

MuseumPrimaryActionResult MuseumBrowserModel::primaryAction(const MuseumSkin& skin)
{
    const auto present = downloaded_.constFind(skin.md5);
    if (present != downloaded_.cend()) {
        const QString path = *present;
        applySkin_(path);
        return MuseumPrimaryActionResult::applied;
    }
    const std::optional<QString> folder = folder_();
    if (!folder)
        return MuseumPrimaryActionResult::needsFolder;
    const auto state = downloads_.constFind(skin.md5);
    if (state != downloads_.cend() && state->kind == MuseumDownloadState::Kind::running)
        return MuseumPrimaryActionResult::busy;
    setDownload(skin.md5, MuseumDownloadState::running());
    [[maybe_unused]] QCoro::Task<void> task = runDownload(downloader_, skin, *folder);
    return MuseumPrimaryActionResult::started;
}

QCoro::Task<std::optional<QString>> MuseumBrowserModel::existingCopy(Lookup lookup, QString folder, QString sha256)
{
    auto looking = lookup();
    const std::shared_ptr<SkinIndexReading> reader = co_await std::move(looking);
    if (!reader)
        co_return std::nullopt;
    auto finding = reader->skinWithHash(std::move(sha256));
    const std::optional<SkinLibrary::SkinRecord> record = co_await std::move(finding);
    if (!record)
        co_return std::nullopt;
    co_return SkinBrowserFormat::fileURL(folder, record->primaryPath);
}

QCoro::Task<void> MuseumBrowserModel::runDownload(std::shared_ptr<SkinMuseum::MuseumDownloading> downloader,
                                                  MuseumSkin skin, QString folder)
{
    QPointer<MuseumBrowserModel> self(this);
    const IndexAdded indexAdded = indexAdded_;
    const SkinMuseum::MuseumDownloading::ExistingLookup existing = [lookup = lookup_, folder](QString sha256) {
        return existingCopy(lookup, folder, std::move(sha256));
    };
    std::optional<MuseumDownloadResult> result;
    std::exception_ptr failure;
    try {
        auto downloading = downloader->download(skin, folder, existing);
        result = co_await std::move(downloading);
        if (self && result->kind() == MuseumDownloadResult::Kind::added) {
            auto adding = indexAdded(result->path());
            co_await std::move(adding);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        // A cancellation is never shown: the entry goes, and the next tap downloads again.
        if (const std::optional<QString> message = failureMessage(failure))
            setDownload(skin.md5, MuseumDownloadState::failed(*message));
        else
            removeDownload(skin.md5);
        co_return;
    }
    const QString path = result->path();
    downloadEndedAt_.insert(skin.md5, ++downloadsEnded_);
    setDownloaded(skin.md5, path);
    removeDownload(skin.md5);
    qCInfo(lcMuseumBrowser, "museum skin %s ready", qUtf8Printable(skin.md5));
    applySkin_(path);
}

// Screenshots ------------------------------------------------------------------------------------

QCoro::Task<std::optional<QByteArray>> MuseumBrowserModel::screenshot(MuseumSkin skin,
                                                                      Support::CancellationToken token)
{
    const std::shared_ptr<SkinMuseum::MuseumScreenshotProviding> provider = screenshots_;
    std::optional<QByteArray> bytes;
    try {
        auto fetching = provider->screenshot(std::move(skin), std::move(token));
        bytes = co_await std::move(fetching);
    } catch (...) {
        // A screenshot that cannot be had shows no image.
    }
    co_return bytes;
}

} // namespace SkinBrowser
