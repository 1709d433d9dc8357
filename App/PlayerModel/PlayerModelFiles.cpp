// Opening files, folders and skins: the one dispatch of dropped and opened items, the open panels,
// the local import into the local queue and the off-thread skin load.
//
// Skin loads: each request takes a new ticket of skinLoads_; the archive is parsed and the base
// rendered on a worker, and back on the main thread a result is applied whole, success or failure,
// only while its ticket is still current. An outdated read finishes and is dropped. Once a result
// is applied, the allocator hands back what the reading and the previous skin left free.
//
// Imports: gated before the load and again after it (the selection may change meanwhile); each
// import runs to its end and applies its own result.
#include "PlayerModel.h"

#include "Controllers/OutputsController.h"

#include "System/AllocatorPolicy.h"
#include "AudioCore/Import/LocalTrackLoader.h"
#include "AudioCore/Player/Player.h"
#include "LibraryBrowser/LocalPlaybackGate.h"
#include "LibraryBrowser/ThisMacFeedState.h"
#include "PlaybackLog.h"
#include "System/PanelService.h"
#include "Controllers/SkinBrowsers.h"
#include "SkinBrowser/SkinBrowserModel.h"
#include "Visualizer/VisualizerModel.h"
#include "SkinKit/Rendering/MainWindowRenderer.h"
#include "SkinKit/SkinError.h"
#include "SkinKit/SkinParser.h"
#include "Support/Clock.h"
#include "Support/Defaults.h"
#include "Support/ThreadHop.h"

#include <QFileInfo>

#include <cstdio>

namespace Tavlen {

using AudioCore::StatusNotice;
using MusicBackendKit::OutputDevice;

namespace {

// applyLoadedSkin writes the path under this key. The launch reads it back through its own
// constant with the same text, so the two strings must stay equal.
const QString lastSkinPathKey = QStringLiteral("lastSkinPath");

// runOpenPanel takes the purpose as an int and casts it back, so these explicit values must match
// the casts at each call site.
enum class OpenPanelPurpose { files = 0, folders = 1, skin = 2 };

// Only the suffix decides, ignoring case, so "Classic.WSZ" counts. A dropped ".zip" is not a skin
// here and goes to the import; only the skin panel hands a zip to loadSkin.
bool isSkinArchivePath(const QString& path)
{
    return QFileInfo(path).suffix().toLower() == QLatin1String("wsz");
}

// replace changes only the files panel's prompt, Open or Add; the folder and skin panels ignore
// it.
PanelRequest openPanelRequest(OpenPanelPurpose purpose, bool replace)
{
    PanelRequest request;
    switch (purpose) {
    case OpenPanelPurpose::files:
        request.message = QStringLiteral("Choose audio files, folders, playlists or a skin");
        request.prompt = replace ? QStringLiteral("Open") : QStringLiteral("Add");
        // The files panel accepts audio, playlists and .wsz together, and open() later sorts the
        // skin out from the rest.
        request.nameFilters = AudioCore::LocalTrackLoader::audioTypes();
        request.nameFilters += AudioCore::LocalTrackLoader::playlistTypes();
        request.nameFilters.append({QStringLiteral("Winamp skin"), {QStringLiteral("*.wsz")}});
        request.choosesFiles = true;
        // Folders chosen here reach importLocalFiles as ordinary paths through open().
        request.choosesFolders = true;
        request.allowsMultiple = true;
        break;
    case OpenPanelPurpose::folders:
        request.message = QStringLiteral("Choose folders to add");
        request.prompt = QStringLiteral("Add");
        request.choosesFiles = false;
        request.choosesFolders = true;
        request.allowsMultiple = true;
        break;
    case OpenPanelPurpose::skin:
        request.message = QStringLiteral("Choose a skin");
        request.prompt = QStringLiteral("Open");
        // Unlike the drop path, the skin panel also offers zip archives, and its single pick goes
        // straight to loadSkin.
        request.nameFilters = {{QStringLiteral("Winamp skin"), {QStringLiteral("*.wsz")}},
                               {QStringLiteral("ZIP archive"), {QStringLiteral("*.zip")}}};
        request.choosesFiles = true;
        request.choosesFolders = false;
        request.allowsMultiple = false;
        break;
    }
    return request;
}

} // namespace

// Dispatch ------------------------------------------------------------------------------------------

bool PlayerModel::open(const QList<QUrl>& urls, bool replace)
{
    std::optional<QString> skinPath;
    QStringList others;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) {
            qCInfo(lcPlayback).noquote() << QStringLiteral("not a local file, left out: %1").arg(url.toString());
            continue;
        }
        const QString path = url.toLocalFile();
        if (isSkinArchivePath(path)) {
            if (!skinPath)
                skinPath = path;
        } else {
            others << path;
        }
    }
    if (skinPath)
        loadSkin(*skinPath);
    // This runs even when others is empty, and importLocalFiles then returns without any notice.
    importLocalFiles(others, replace);
    // True means something was accepted, not that it worked: a refused import or a failed skin
    // still returns true. It is false only when no URL was a local file.
    return skinPath.has_value() || !others.isEmpty();
}

void PlayerModel::openFiles(bool replace)
{
    // The task is not awaited. The QPointer lets it find out whether the model was destroyed while
    // the panel was open.
    runOpenPanel(QPointer<PlayerModel>(this), panels_, static_cast<int>(OpenPanelPurpose::files), replace);
}

void PlayerModel::openFolder()
{
    // Only the folder panel is gated before it opens. Audio from the files panel meets the same
    // check later, in importLocalFiles.
    if (const std::optional<QString> refusal = localFilesRefusal()) {
        post(noticeNow(*refusal, std::nullopt));
        return;
    }
    runOpenPanel(QPointer<PlayerModel>(this), panels_, static_cast<int>(OpenPanelPurpose::folders), false);
}

void PlayerModel::openSkin()
{
    runOpenPanel(QPointer<PlayerModel>(this), panels_, static_cast<int>(OpenPanelPurpose::skin), false);
}

// Every parameter is taken by value so it outlives the caller across the await; the shared_ptr
// keeps the panel service alive until the answer arrives.
QCoro::Task<void> PlayerModel::runOpenPanel(QPointer<PlayerModel> model, std::shared_ptr<PanelService> panels,
                                            int purpose, bool replace)
{
    const auto kind = static_cast<OpenPanelPurpose>(purpose);
    auto asking = panels->open(openPanelRequest(kind, replace));
    const std::optional<QStringList> paths = co_await std::move(asking);
    // A cancelled panel gives nullopt. That, an empty choice, or a model destroyed meanwhile all
    // end without any effect.
    if (!model || !paths || paths->isEmpty())
        co_return;
    switch (kind) {
    case OpenPanelPurpose::files: {
        QList<QUrl> urls;
        // The chosen paths become URLs again so that open() can split skins from the rest.
        for (const QString& path : *paths)
            urls << QUrl::fromLocalFile(path);
        model->open(urls, replace);
        break;
    }
    case OpenPanelPurpose::folders:
        // Folders are always added, never replacing the queue.
        model->importLocalFiles(*paths, false);
        break;
    case OpenPanelPurpose::skin:
        // The skin panel allows a single selection, so the first path is the only one.
        model->loadSkin(paths->first());
        break;
    }
}

// Local import --------------------------------------------------------------------------------------

void PlayerModel::postNow(QString text, std::optional<QString> detail)
{
    // Same as post(noticeNow(...)), but with a signature that signals can connect to.
    post(noticeNow(std::move(text), std::move(detail)));
}

std::optional<QString> PlayerModel::localFilesRefusal() const
{
    // The answer depends on the output selection at the moment of the call. nullopt means local
    // files may play.
    return LibraryBrowser::LocalPlaybackGate::refusal(outputs_->outputSelection());
}

void PlayerModel::importLocalFiles(const QStringList& paths, bool replace)
{
    // Empty input returns quietly, before the gate, so no refusal notice appears.
    if (paths.isEmpty())
        return;
    if (const std::optional<QString> refusal = localFilesRefusal()) {
        post(noticeNow(*refusal, std::nullopt));
        return;
    }
    runImport(QPointer<PlayerModel>(this), paths, replace);
}

QCoro::Task<void> PlayerModel::runImport(QPointer<PlayerModel> model, QStringList paths, bool replace)
{
    // The paths are moved into the loader, and the await can take a while. The model is checked
    // only after it.
    auto loading = AudioCore::LocalTrackLoader::load(std::move(paths));
    const AudioCore::LocalImport result = co_await std::move(loading);
    if (!model)
        co_return;
    // A refusal at this point drops the whole result, tracks included, and posts the refusal
    // instead.
    if (const std::optional<QString> refusal = model->localFilesRefusal()) {
        model->post(model->noticeNow(*refusal, std::nullopt));
        co_return;
    }
    // Either skipped items get a notice, or any notice still shown is cleared along with its
    // pending timer.
    if (const std::optional<StatusNotice> skipped = StatusNotice::skipped(result, model->clock_.now())) {
        model->post(*skipped);
    } else {
        model->noticeTimer_.cancel();
        model->setNotice(std::nullopt);
    }
    // With nothing importable, a skip notice may have been posted, but the queue and the outputs
    // are left untouched.
    if (result.tracks.isEmpty())
        co_return;

    // Before the queue changes, this computer's queue becomes the one played and every other
    // output is stopped.
    model->outputs_->takeThisMacBackToItsQueue();
    model->outputs_->stopOthers(OutputDevice::thisMacID());
    AudioCore::Player& player = model->player();
    // This is read before clearQueue and enqueue, because after enqueue the queue is never empty.
    const bool idleAndEmpty = player.state() == AudioCore::PlaybackState::stopped && player.queue().tracks().isEmpty();
    if (replace)
        player.clearQueue();
    // After a replace this is 0. Appending to 5 queued tracks gives 5, the first new track.
    const int startRow = static_cast<int>(player.queue().tracks().size());
    player.enqueue(result.tracks);
    // An append starts playback only from a stopped, empty player. If 3 tracks are queued and the
    // player is stopped, the new tracks wait.
    if (replace || idleAndEmpty)
        player.play(startRow);
}

// Skins -------------------------------------------------------------------------------------------

PlayerModel::LoadedSkin PlayerModel::readSkin(const QString& path)
{
    // This runs on a worker and touches no model state. A parse error throws, and runLoadSkin
    // catches it.
    SkinKit::Skin skin = SkinKit::SkinParser::parse(path, SkinKit::SkinArchive::Limits::defaults());
    const QImage focused = SkinKit::MainWindowRenderer::renderBase(skin, true, 1);
    const QImage unfocused = SkinKit::MainWindowRenderer::renderBase(skin, false, 1);
    // If either render comes back null, base stays nullopt, yet the parsed skin is still returned
    // and applied.
    std::optional<MainWindowBase> base;
    if (!focused.isNull() && !unfocused.isNull())
        base = MainWindowBase{focused, unfocused};
    return LoadedSkin{std::move(skin), std::move(base)};
}

void PlayerModel::loadSkin(const QString& path)
{
    // The ticket is taken on the main thread when the request is made, so the order of requests
    // decides which one stays current.
    runLoadSkin(QPointer<PlayerModel>(this), path, skinLoads_.begin());
}

QCoro::Task<void> PlayerModel::runLoadSkin(QPointer<PlayerModel> model, QString path, Support::LatestOnly::Ticket ticket)
{
    std::optional<LoadedSkin> loaded;
    QString failure;
    try {
        // The path is captured by copy because the lambda runs on another thread.
        auto reading = Support::runOnWorker([path] { return readSkin(path); });
        loaded.emplace(co_await std::move(reading));
    } catch (const SkinKit::SkinError& error) {
        failure = error.description();
    } catch (const Support::CancelledError&) {
        // A cancelled read applies nothing, not even a failure, and skips the memory release
        // below.
        co_return;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    // A stale or orphaned result returns here, so it neither touches the skin nor triggers a
    // release.
    if (!model || !model->skinLoads_.isCurrent(ticket))
        co_return;
    // After a failure the previous skin stays in place; only the error message and a notice
    // change.
    if (loaded)
        model->applyLoadedSkin(path, std::move(*loaded));
    else
        model->applySkinFailure(path, failure);
    // The moved-from remains are destroyed first, so their storage counts as free when the
    // allocator is asked.
    loaded.reset();
    // The reading's scratch and the previous skin are free now.
    AllocatorPolicy::releaseFreeMemory();
}

void PlayerModel::applyLoadedSkin(const QString& path, LoadedSkin loaded)
{
    const QFileInfo file(path);
    // The skin must be set first, because the visualizer reads its colors through skin_ two lines
    // later.
    setSkin(std::move(loaded.skin));
    setMainWindowBase(std::move(loaded.base));
    visualizer_->setColors(skin_->visColors());
    visualizer_->applyLayout();
    setSkinName(file.completeBaseName());
    setErrorMessage(std::nullopt);
    // The path is stored only on success, so a skin that fails to load never becomes the one
    // restored at launch.
    defaults_.set(lastSkinPathKey, path);
    // Each warning goes to stdout with the file name as a prefix, for example "[Classic.wsz] "
    // followed by the warning text.
    const QByteArray prefix = "[" + file.fileName().toUtf8() + "] ";
    for (const QString& warning : skin_->warnings())
        std::fprintf(stdout, "%s%s\n", prefix.constData(), warning.toUtf8().constData());
    std::fflush(stdout);
    // A partial skin says so where it is applied, not only in the Skins window's tooltip.
    if (!skin_->warnings().isEmpty())
        post(StatusNotice::skinPartial(file.completeBaseName(), skin_->warnings().constFirst(), clock_.now()));
    skinBrowsers_.skinBrowser().skinDidLoad(path);
}

void PlayerModel::applySkinFailure(const QString& path, const QString& description)
{
    const QFileInfo file(path);
    qCWarning(lcPlayback).noquote() << QStringLiteral("could not load skin %1: %2").arg(file.fileName(), description);
    // The error message reads "name.wsz: description", while the notice uses the base name without
    // the suffix.
    setErrorMessage(file.fileName() + QStringLiteral(": ") + description);
    post(StatusNotice::skinFailed(file.completeBaseName(), description, clock_.now()));
}

} // namespace Tavlen
