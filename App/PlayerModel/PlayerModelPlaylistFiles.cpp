// Playlist files: loading one into the local queue, saving the local queue as M3U8, M3U or PLS,
// and moving server playlists to and from M3U files. Each action that shows a panel starts one
// main-thread task that is not kept; every outcome ends in at most one notice. Files are written
// atomically; the M3U to import is read on a worker, regular files only, within the playlist cap.
#include "PlayerModel.h"

#include "AudioCore/Import/LocalTrackLoader.h"
#include "AudioCore/Player/Player.h"
#include "LibraryBrowser/LibraryBrowserModel.h"
#include "System/PanelService.h"
#include "PlaybackLog.h"
#include "Support/AtomicFile.h"
#include "Support/RegularFile.h"
#include "Support/ThreadHop.h"
#include "Support/ErrorSentence.h"

#include <QFileInfo>
#include <QStringDecoder>

namespace Tavlen {

using AudioCore::PlaylistFile;

namespace {

// Writes atomically; answers the error text on failure.
std::optional<QString> writePlaylistBytes(const QString& path, const QByteArray& bytes)
{
    // Any exception from the write, whatever its type, becomes one sentence through
    // errorSentenceOrUnknown, so callers only test the optional and need no try of their own.
    try {
        Support::AtomicFile::write(path, bytes);
        return std::nullopt;
    } catch (...) {
        return Support::errorSentenceOrUnknown(std::current_exception());
    }
}

// Asks for one playlist file and hands its path to importLocalFiles with true as the second
// argument; the panel's name filters are the loader's own playlist types.
QCoro::Task<void> loadPlaylistFromPanel(QPointer<PlayerModel> model, std::shared_ptr<PanelService> panels)
{
    PanelRequest request;
    request.message = QStringLiteral("Choose a playlist");
    request.prompt = QStringLiteral("Load");
    request.nameFilters = AudioCore::LocalTrackLoader::playlistTypes();
    request.choosesFiles = true;
    request.choosesFolders = false;
    request.allowsMultiple = false;
    auto asking = panels->open(request);
    const std::optional<QStringList> paths = co_await std::move(asking);
    // The panel answers no value when cancelled, and model is tested after the await because the
    // player model can be destroyed while the panel is open; each case ends with no notice.
    if (!model || !paths || paths->isEmpty())
        co_return;
    // Only the first path is used, since allowsMultiple is false.
    model->importLocalFiles({paths->first()}, true);
}

// tracks is the queue as it stood when the action was chosen, so edits made while the save panel
// is open are not in the file.
QCoro::Task<void> savePlaylistFromPanel(QPointer<PlayerModel> model, std::shared_ptr<PanelService> panels,
                                        QList<AudioCore::Track> tracks)
{
    PanelRequest request;
    request.message = QStringLiteral("Save the playlist");
    request.prompt = QStringLiteral("Save");
    request.suggestedName = QStringLiteral("Playlist.m3u8");
    request.defaultSuffix = QStringLiteral("m3u8");
    // The panel may offer a format choice, but the format written is taken from the returned path
    // by formatForSaving; the suggested .m3u8 name and suffix only set the default.
    request.choosesPlaylistFormat = true;
    auto asking = panels->save(request);
    const std::optional<QString> path = co_await std::move(asking);
    if (!model || !path)
        co_return;
    const PlaylistFile::Serialized serialized =
        PlaylistFile::serialize(tracks, PlaylistFile::formatForSaving(*path), *path);
    // On a failed write the title names the file without its folder, the error sentence goes in
    // the detail, and no success notice follows.
    if (const std::optional<QString> failure = writePlaylistBytes(*path, serialized.data)) {
        model->postNow(QStringLiteral("Could not save ") + QFileInfo(*path).fileName(), *failure);
        co_return;
    }
    const int written = serialized.written;
    // The count is serialized.written as reported by serialize, not tracks.size(); written 1 gives
    // "Saved 1 track", written 3 gives "Saved 3 tracks", and 0 also takes the plural.
    model->postNow(QStringLiteral("Saved %1 %2").arg(written).arg(written == 1 ? QStringLiteral("track")
                                                                               : QStringLiteral("tracks")));
}

// The playlist as M3U text from the source; none on failure, which goes to the log.
QCoro::Task<std::optional<QString>> exportM3U(std::shared_ptr<MusicBackendKit::MusicBackend> backend,
                                              MusicBackendKit::LibraryPlaylist playlist)
{
    try {
        auto exporting = backend->exportPlaylist(playlist.id, {});
        QString text = co_await std::move(exporting);
        co_return text;
    } catch (...) {
        qCWarning(lcPlayback).noquote() << QStringLiteral("could not export %1: %2")
                                               .arg(playlist.name, Support::errorSentenceOrUnknown(std::current_exception()));
    }
    // Reached only after the catch; the caller ends on nullopt with no notice, so an export
    // failure shows in the log alone.
    co_return std::nullopt;
}

// Creates a playlist from M3U text on the source; none on failure, which goes to the log.
QCoro::Task<std::optional<MusicBackendKit::LibraryPlaylist>>
importM3U(std::shared_ptr<MusicBackendKit::MusicBackend> backend, QString text)
{
    try {
        auto importing = backend->importPlaylist(std::move(text), {});
        MusicBackendKit::LibraryPlaylist playlist = co_await std::move(importing);
        co_return playlist;
    } catch (...) {
        qCWarning(lcPlayback).noquote() << QStringLiteral("could not import a playlist: %1")
                                               .arg(Support::errorSentenceOrUnknown(std::current_exception()));
    }
    co_return std::nullopt;
}

// Exports from the server before showing any panel, so a failed export never opens one; the
// backend comes from the library captured when the action started, even if the source changes
// meanwhile.
QCoro::Task<void> exportPlaylistToPanel(QPointer<PlayerModel> model, std::shared_ptr<PanelService> panels,
                                        std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library,
                                        MusicBackendKit::LibraryPlaylist playlist)
{
    auto exporting = exportM3U(library->backend(), playlist);
    const std::optional<QString> text = co_await std::move(exporting);
    // model is tested after each await, since the player model may be gone after the export or
    // after the panel.
    if (!model || !text)
        co_return;
    PanelRequest request;
    request.message = QStringLiteral("Entries refer to paths and URIs on the Music Assistant server");
    request.prompt = QStringLiteral("Export");
    request.nameFilters = {{QStringLiteral("M3U8 playlist"), {QStringLiteral("*.m3u8")}}};
    request.suggestedName = playlist.name + QStringLiteral(".m3u8");
    request.defaultSuffix = QStringLiteral("m3u8");
    auto asking = panels->save(request);
    const std::optional<QString> path = co_await std::move(asking);
    if (!model || !path)
        co_return;
    // The M3U text is written as UTF-8 bytes, matching the .m3u8 filter and default suffix.
    if (const std::optional<QString> failure = writePlaylistBytes(*path, text->toUtf8())) {
        model->postNow(QStringLiteral("Could not save ") + QFileInfo(*path).fileName(), *failure);
        co_return;
    }
    model->postNow(QStringLiteral("Exported \u201C") + playlist.name + QStringLiteral("\u201D"));
}

// Panel, worker read, UTF-8 decode, then import through the backend of the library captured at the
// start, ending in at most one notice.
QCoro::Task<void> importPlaylistFromPanel(QPointer<PlayerModel> model, std::shared_ptr<PanelService> panels,
                                          std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library)
{
    PanelRequest request;
    request.message = QStringLiteral("Choose an M3U playlist to import into Music Assistant");
    request.prompt = QStringLiteral("Import");
    request.nameFilters = {{QStringLiteral("M3U8 playlist"), {QStringLiteral("*.m3u8")}},
                           {QStringLiteral("M3U playlist"), {QStringLiteral("*.m3u")}}};
    request.choosesFiles = true;
    request.choosesFolders = false;
    request.allowsMultiple = false;
    auto asking = panels->open(request);
    const std::optional<QStringList> paths = co_await std::move(asking);
    if (!model || !paths || paths->isEmpty())
        co_return;
    const QString path = paths->first();
    QByteArray bytes;
    try {
        // path is captured by value for the worker, and the read is bounded by maxPlaylistBytes; a
        // failure arriving through the await lands in the catch below.
        auto reading = Support::runOnWorker(
            [path] { return Support::readRegularFile(path, AudioCore::LocalTrackLoader::maxPlaylistBytes); });
        bytes = co_await std::move(reading);
    } catch (...) {
        const QString reason = Support::errorSentenceOrUnknown(std::current_exception());
        // Only read failures are posted here; an import failure below goes to the log alone.
        if (model)
            model->postNow(QStringLiteral("Could not read ") + QFileInfo(path).fileName(), reason);
        co_return;
    }
    // The worker read was another suspension, so the player model is tested again.
    if (!model)
        co_return;
    // Both the .m3u and the .m3u8 choice are decoded as UTF-8; with the default flags, invalid
    // sequences become replacement characters instead of failing.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    auto importing = importM3U(library->backend(), text);
    const std::optional<MusicBackendKit::LibraryPlaylist> created = co_await std::move(importing);
    if (!model || !created)
        co_return;
    // The notice uses the name the server gave the created playlist, not the file name.
    model->postNow(QStringLiteral("Imported \u201C") + created->name + QStringLiteral("\u201D"));
}

} // namespace

void PlayerModel::loadPlaylistFile()
{
    // When local files are refused, the refusal text is posted and no panel opens.
    if (const std::optional<QString> refusal = localFilesRefusal()) {
        postNow(*refusal);
        return;
    }
    loadPlaylistFromPanel(QPointer<PlayerModel>(this), panels_);
}

void PlayerModel::savePlaylistFile()
{
    const QList<AudioCore::Track> tracks = player().queue().tracks();
    // An empty queue posts a notice in place of opening the save panel.
    if (tracks.isEmpty()) {
        postNow(QStringLiteral("Nothing to save"));
        return;
    }
    savePlaylistFromPanel(QPointer<PlayerModel>(this), panels_, tracks);
}

void PlayerModel::exportLibraryPlaylist(const MusicBackendKit::LibraryPlaylist& playlist)
{
    // With no active library nothing happens and nothing is posted.
    std::shared_ptr<LibraryBrowser::LibraryBrowserModel> active = library();
    if (!active)
        return;
    exportPlaylistToPanel(QPointer<PlayerModel>(this), panels_, std::move(active), playlist);
}

void PlayerModel::importLibraryPlaylist()
{
    std::shared_ptr<LibraryBrowser::LibraryBrowserModel> active = library();
    if (!active)
        return;
    importPlaylistFromPanel(QPointer<PlayerModel>(this), panels_, std::move(active));
}

} // namespace Tavlen
