/*
 * Implements the playlist model declared in PlaylistsModel.h. The window's checks and requests
 * feed the observable name sheet, pending delete and message state, and each setter signals only
 * on a real change. Each public operation hands a shared_ptr to itself to a static coroutine, so
 * the model outlives the awaited backend call. Every coroutine clears the message first and sends
 * a thrown failure through fail, which sets the message and, for rename and delete, records a
 * forbidden refusal. Rename and delete change the list and selection before awaiting. They bracket
 * the request with beginEdit, editSucceeded or editFailed, and endEdit, which puts back the last
 * known row when the final in-flight edit ends after a failure.
 */
#include "LibraryBrowser/PlaylistsModel.h"

#include "LibraryBrowser/LibraryBrowserModel.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "Support/Defaults.h"
#include "Support/ErrorSentence.h"
#include "Support/Logging.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

TAVLEN_LOGGING_CATEGORY(lcPlaylistsModel, "Playlists")

using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::LibraryPlaylist;
using MusicBackendKit::MediaID;
using MusicBackendKit::MusicBackend;
using MusicBackendKit::MusicBackendError;
using MusicBackendKit::PlaylistEditing;
using MusicBackendKit::PlaylistSource;
using Support::CancellationToken;

namespace LibraryBrowser {

namespace {

// The stored recent targets: a JSON array of MediaID objects. Anything else reads as nothing.
std::optional<QList<MediaID>> playlistsDecodeRecent(const QByteArray& bytes)
{
    // A parse error or a top-level value other than an array makes the whole stored value
    // unreadable, and the constructor then starts with no recent targets.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<MediaID> ids;
    for (const QJsonValue& value : document.array()) {
        // One bad element discards the whole list rather than keeping the readable ones, so a
        // single non-object or undecodable entry loses every stored target.
        if (!value.isObject())
            return std::nullopt;
        const std::optional<MediaID> id = MediaID::fromJson(value);
        if (!id)
            return std::nullopt;
        ids.append(*id);
    }
    return ids;
}

QByteArray playlistsEncodeRecent(const QList<MediaID>& ids)
{
    QJsonArray array;
    for (const MediaID& id : ids)
        array.append(id.toJson());
    // Element order follows the list, so the newest target stays first when read back.
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

} // namespace

// NameSheet --------------------------------------------------------------------------------------

QString PlaylistsModel::NameSheet::id() const
{
    // Rename sheets for different playlists get different ids, while every create sheet shares one
    // id whatever items it carries.
    return kind == Kind::create ? QStringLiteral("create") : QStringLiteral("rename:") + playlist.id.rawValue;
}

QString PlaylistsModel::NameSheet::title() const
{
    return kind == Kind::create ? QStringLiteral("New Playlist") : QStringLiteral("Rename Playlist");
}

QString PlaylistsModel::NameSheet::initialName() const
{
    // A rename sheet opens on the playlist's current name; a create sheet opens on the fixed
    // default.
    return kind == Kind::create ? QStringLiteral("New Playlist") : playlist.name;
}

QString PlaylistsModel::NameSheet::confirmTitle() const
{
    return kind == Kind::create ? QStringLiteral("Create") : QStringLiteral("Rename");
}

// The model --------------------------------------------------------------------------------------

PlaylistsModel::PlaylistsModel(std::shared_ptr<MusicBackend> backend,
                               std::shared_ptr<PagedList<LibraryPlaylist>> playlists,
                               Support::Defaults& defaults)
    : backend_(std::move(backend)), playlists_(std::move(playlists)), defaults_(defaults)
{
    // A missing key leaves recentTargets_ empty, and a stored value that fails to decode also
    // gives an empty list through value_or.
    const Support::DefaultsRead<QByteArray> stored = defaults_.dataValue(recentTargetsKey());
    if (stored.isFound())
        recentTargets_ = playlistsDecodeRecent(*stored.value()).value_or(QList<MediaID>());
}

PlaylistsModel::~PlaylistsModel() = default;

QString PlaylistsModel::recentTargetsKey()
{
    return QStringLiteral("library.playlists.recentTargets");
}

void PlaylistsModel::setBrowser(std::weak_ptr<LibraryBrowserModel> browser)
{
    browser_ = std::move(browser);
}

std::shared_ptr<LibraryBrowserModel> PlaylistsModel::browser() const
{
    // Empty once the browser model is destroyed; each caller in this file checks the pointer
    // before touching selection.
    return browser_.lock();
}

void PlaylistsModel::setNameSheet(std::optional<NameSheet> sheet)
{
    // Equal values return early, so setting the same sheet twice emits nothing.
    if (nameSheet_ == sheet)
        return;
    nameSheet_ = std::move(sheet);
    Q_EMIT nameSheetChanged();
}

void PlaylistsModel::setPendingDelete(std::optional<LibraryPlaylist> playlist)
{
    if (pendingDelete_ == playlist)
        return;
    pendingDelete_ = std::move(playlist);
    Q_EMIT pendingDeleteChanged();
}

void PlaylistsModel::setMessage(std::optional<QString> message)
{
    // Clearing an already cleared message is silent, which matters because every operation resets
    // the bar when it starts.
    if (message_ == message)
        return;
    message_ = std::move(message);
    Q_EMIT messageChanged();
}

// Checks -----------------------------------------------------------------------------------------

bool PlaylistsModel::canEdit() const
{
    // Capabilities are queried on each call, so a change in the backend is seen at the next check.
    return backend_->capabilities().contains(BackendCapabilities::playlistEditing);
}

bool PlaylistsModel::canRename(const LibraryPlaylist& playlist) const
{
    // A recorded refusal blocks renaming even when the playlist's own flags allow it, and nothing
    // in this file removes a refusal once stored.
    return canEdit() && playlist.editing.contains(PlaylistEditing::rename) && !refusals_.contains(playlist.id);
}

bool PlaylistsModel::canDelete(const LibraryPlaylist& playlist) const
{
    return canEdit() && playlist.editing.contains(PlaylistEditing::delete_) && !refusals_.contains(playlist.id);
}

bool PlaylistsModel::canExport(const LibraryPlaylist& playlist) const
{
    // Export needs only editing support and a libraryID; unlike rename and delete it ignores
    // refusals and the playlist's editing flags.
    return canEdit() && playlist.libraryID.has_value();
}

std::optional<QString> PlaylistsModel::refusal(const LibraryPlaylist& playlist) const
{
    // A recorded refusal wins over the built-in text, so a refused built-in playlist shows the
    // source's own words.
    if (const auto found = refusals_.constFind(playlist.id); found != refusals_.constEnd())
        return *found;
    if (playlist.source.kind == PlaylistSource::Kind::builtIn)
        return QStringLiteral("Built-in playlists can't be renamed or deleted.");
    return std::nullopt;
}

// The window's requests --------------------------------------------------------------------------

void PlaylistsModel::dismissMessage()
{
    setMessage(std::nullopt);
}

void PlaylistsModel::askToCreate(QList<MediaID> adding)
{
    // When editing is unsupported the request is dropped without any message.
    if (canEdit())
        setNameSheet(NameSheet::create(std::move(adding)));
}

void PlaylistsModel::askToRename(const LibraryPlaylist& playlist)
{
    if (canRename(playlist))
        setNameSheet(NameSheet::rename(playlist));
}

void PlaylistsModel::askToDelete(const LibraryPlaylist& playlist)
{
    if (canDelete(playlist))
        setPendingDelete(playlist);
}

QList<AddToPlaylistMenu::Entry> PlaylistsModel::addEntries(const std::optional<MediaID>& excluding) const
{
    return AddToPlaylistMenu::entries(playlists_->items(), recentTargets_, excluding);
}

// Shared steps -----------------------------------------------------------------------------------

void PlaylistsModel::apply(const LibraryPlaylist& playlist)
{
    // The shared list row is replaced first, then the browser's selected copy is kept in step when
    // it is the same playlist.
    playlists_->replace(playlist);
    const auto owner = browser();
    if (owner && owner->selectedPlaylist() && owner->selectedPlaylist()->id == playlist.id)
        owner->setSelectedPlaylist(playlist);
}

void PlaylistsModel::fail(const std::exception_ptr& error, const std::optional<MediaID>& id)
{
    if (id) {
        try {
            // Rethrowing is how the exception_ptr's type is inspected. Only a forbidden backend
            // error on an identified playlist becomes a refusal, and other exceptions fall into
            // the empty catch.
            std::rethrow_exception(error);
        } catch (const MusicBackendError& e) {
            // An unchanged refusal text is skipped, so refusalsChanged is not emitted again.
            if (e.kind() == MusicBackendError::Kind::forbidden && refusals_.value(*id) != e.message()) {
                refusals_.insert(*id, e.message());
                Q_EMIT refusalsChanged();
            }
        } catch (...) {
        }
    }
    // The message is set for every failure, with or without an id, so create, add, export and
    // import failures reach the message bar too.
    setMessage(Support::errorSentenceOrUnknown(error));
    qCInfo(lcPlaylistsModel, "playlist edit failed");
}

void PlaylistsModel::recordRecent(const MediaID& id)
{
    // The signal fires only when the list changed, but the defaults are written on every recorded
    // add.
    QList<MediaID> recent = AddToPlaylistMenu::recording(id, recentTargets_);
    if (recent != recentTargets_) {
        recentTargets_ = std::move(recent);
        Q_EMIT recentTargetsChanged();
    }
    defaults_.set(recentTargetsKey(), playlistsEncodeRecent(recentTargets_));
}

void PlaylistsModel::show(const LibraryPlaylist& playlist)
{
    // Only a fully loaded list gets the new row, at index 0; otherwise the list is untouched, but
    // the playlist is still selected.
    if (playlists_->phase().kind == ListPhase::Kind::loaded)
        playlists_->insert(playlist, 0);
    if (const auto owner = browser())
        owner->select(playlist);
}

// Edits of one playlist in flight ----------------------------------------------------------------

qint64 PlaylistsModel::beginEdit(const LibraryPlaylist& captured)
{
    // operator[] creates a zeroed record for the first edit of an id. Only the first edit in
    // flight captures known, so an overlapping edit never replaces the pre-edit row with one
    // already changed optimistically.
    EditRecord& record = edits_[captured.id];
    if (record.inFlight == 0)
        record.known = captured;
    ++record.inFlight;
    // Serials rise across all playlists and start at 1, so any real serial exceeds latestSuccess's
    // initial 0.
    return ++editsStarted_;
}

void PlaylistsModel::editSucceeded(const MediaID& id, qint64 serial, std::optional<LibraryPlaylist> result)
{
    EditRecord& record = edits_[id];
    // Start order is compared, not finish order. If a rename with serial 3 succeeds after one with
    // serial 5, its result is ignored and known stays the serial-5 row.
    if (serial > record.latestSuccess) {
        record.latestSuccess = serial;
        record.known = std::move(result);
    }
}

void PlaylistsModel::editFailed(const MediaID& id, std::optional<FailedDelete> failedDelete)
{
    EditRecord& record = edits_[id];
    // Set for every failure; the rollback itself waits until endEdit finds nothing left in flight.
    record.failurePending = true;
    if (!failedDelete)
        return;
    if (!record.failedDelete) {
        record.failedDelete = failedDelete;
        return;
    }
    // When two failed deletes of one playlist merge, selection is restored if either saw it
    // selected, and the first recorded removal index is kept unless it was absent.
    record.failedDelete->wasSelected = record.failedDelete->wasSelected || failedDelete->wasSelected;
    if (!record.failedDelete->removedAt)
        record.failedDelete->removedAt = failedDelete->removedAt;
}

void PlaylistsModel::endEdit(const MediaID& id)
{
    EditRecord& record = edits_[id];
    // While other edits of this playlist are still in flight the record stays; only the last one
    // to end decides the outcome.
    if (--record.inFlight > 0)
        return;
    // The record is taken out before acting, so an edit started afterwards begins a fresh record
    // that captures the current row.
    const EditRecord ended = edits_.take(id);
    // Nothing is rolled back when all edits succeeded, or when known is none after a successful
    // delete, so a failed rename never brings back a playlist a later delete removed.
    if (!ended.failurePending || !ended.known)
        return;
    // A failed delete puts the row back into the list at its old index; otherwise the known row
    // replaces the one shown.
    if (ended.failedDelete)
        restoreDeleted(*ended.known, *ended.failedDelete);
    else
        apply(*ended.known);
}

void PlaylistsModel::restoreDeleted(const LibraryPlaylist& row, const FailedDelete& failedDelete)
{
    // Without a removal index the row is not re-inserted, though it may still be reselected.
    if (failedDelete.removedAt)
        playlists_->insert(row, *failedDelete.removedAt);
    const auto owner = browser();
    // Reselects only when nothing else got selected meanwhile and the browser still shows the
    // playlists section, so a rollback never replaces a selection the user made.
    if (failedDelete.wasSelected && owner && !owner->selectedPlaylist()
        && owner->section() == LibrarySection::playlists)
        owner->setSelectedPlaylist(row);
}

// Operations -------------------------------------------------------------------------------------

QCoro::Task<std::optional<LibraryPlaylist>> PlaylistsModel::create(QString name)
{
    // shared_from_this needs the model to be owned by a shared_ptr already; the coroutine holds
    // that pointer across its await.
    return runCreate(shared_from_this(), std::move(name));
}

QCoro::Task<std::optional<LibraryPlaylist>> PlaylistsModel::runCreate(std::shared_ptr<PlaylistsModel> model,
                                                                      QString name)
{
    const QString trimmed = name.trimmed();
    // Whitespace-only names and missing editing support return none with no request and no
    // message.
    if (!model->canEdit() || trimmed.isEmpty())
        co_return std::nullopt;
    // Clearing first makes message_ afterwards reflect only this operation's failure, which
    // runCreateAdding and runAdd read back.
    model->setMessage(std::nullopt);
    std::optional<LibraryPlaylist> created;
    std::exception_ptr failure;
    // The await sits in the try and the failure is handled afterwards, because co_await may not
    // appear inside a catch handler.
    try {
        auto creating = model->backend_->createPlaylist(trimmed, CancellationToken());
        created = co_await std::move(creating);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        model->fail(failure, std::nullopt);
        co_return std::nullopt;
    }
    // The new playlist goes to the top of a loaded list and becomes the selection.
    model->show(*created);
    qCInfo(lcPlaylistsModel, "created a playlist");
    co_return created;
}

QCoro::Task<std::optional<QString>> PlaylistsModel::create(QString name, QList<MediaID> items)
{
    return runCreateAdding(shared_from_this(), std::move(name), std::move(items));
}

QCoro::Task<std::optional<QString>> PlaylistsModel::runCreateAdding(std::shared_ptr<PlaylistsModel> model,
                                                                    QString name, QList<MediaID> items)
{
    auto creating = runCreate(model, std::move(name));
    const std::optional<LibraryPlaylist> created = co_await std::move(creating);
    // Returns the message bar text, which is none when create gave up without a request (empty
    // name or no editing).
    if (!created) {
        // A copy: QCoro (0.8, Debian 12) takes a non-const lvalue operand of co_return through
        // return_value(U&&) and moves from it, which would empty the message bar.
        std::optional<QString> message = model->message_;
        co_return message;
    }
    // Creating with no items yields no status text.
    if (items.isEmpty())
        co_return std::nullopt;
    // If the add fails after a successful create, the new playlist stays; only the add's failure
    // text is returned.
    auto adding = runAdd(model, std::move(items), *created);
    co_return co_await std::move(adding);
}

QCoro::Task<QString> PlaylistsModel::add(QList<MediaID> items, LibraryPlaylist playlist)
{
    return runAdd(shared_from_this(), std::move(items), std::move(playlist));
}

QCoro::Task<QString> PlaylistsModel::runAdd(std::shared_ptr<PlaylistsModel> model, QList<MediaID> items,
                                            LibraryPlaylist playlist)
{
    model->setMessage(std::nullopt);
    std::exception_ptr failure;
    try {
        auto adding = model->backend_->add(items, playlist.id, CancellationToken());
        co_await std::move(adding);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        model->fail(failure, std::nullopt);
        // After fail, message_ holds the failure text; value_or gives an empty string only if no
        // message is present.
        co_return model->message_.value_or(QString());
    }
    // Only a successful add makes the playlist a recent target and writes the defaults.
    model->recordRecent(playlist.id);
    qCInfo(lcPlaylistsModel, "added %lld item(s) to a playlist", static_cast<long long>(items.size()));
    co_return AddToPlaylistMenu::notice(items, playlist);
}

QCoro::Task<bool> PlaylistsModel::rename(LibraryPlaylist playlist, QString name)
{
    return runRename(shared_from_this(), std::move(playlist), std::move(name));
}

QCoro::Task<bool> PlaylistsModel::runRename(std::shared_ptr<PlaylistsModel> model, LibraryPlaylist playlist,
                                            QString name)
{
    const QString trimmed = name.trimmed();
    if (!model->canRename(playlist) || trimmed.isEmpty())
        co_return false;
    // A name that is unchanged after trimming counts as success without a request: "  Road  " for
    // a playlist named "Road" returns true.
    if (trimmed == playlist.name)
        co_return true;
    model->setMessage(std::nullopt);
    const auto index = model->playlists_->indexOf(playlist.id);
    // The list's current row is preferred over the caller's copy; the caller's copy is used when
    // the playlist isn't in the list.
    const LibraryPlaylist oldRow = index ? model->playlists_->items().at(*index) : playlist;
    LibraryPlaylist newRow = oldRow;
    newRow.name = trimmed;
    // Captured before apply, so a lone failure restores exactly oldRow.
    const qint64 serial = model->beginEdit(oldRow);
    model->apply(newRow);

    std::exception_ptr failure;
    try {
        auto renaming = model->backend_->renamePlaylist(playlist.id, trimmed, CancellationToken());
        co_await std::move(renaming);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        model->editSucceeded(playlist.id, serial, newRow);
        model->endEdit(playlist.id);
        co_return true;
    }
    // editFailed runs before endEdit so that the pending failure is seen if this was the last
    // edit; fail then records the refusal, which also blocks further renames and deletes of the
    // playlist.
    model->editFailed(playlist.id, std::nullopt);
    model->endEdit(playlist.id);
    model->fail(failure, playlist.id);
    co_return false;
}

QCoro::Task<bool> PlaylistsModel::deletePlaylist(LibraryPlaylist playlist)
{
    return runDelete(shared_from_this(), std::move(playlist));
}

QCoro::Task<bool> PlaylistsModel::runDelete(std::shared_ptr<PlaylistsModel> model, LibraryPlaylist playlist)
{
    if (!model->canDelete(playlist))
        co_return false;
    model->setMessage(std::nullopt);
    bool wasSelected = false;
    if (const auto owner = model->browser())
        wasSelected = owner->selectedPlaylist() && owner->selectedPlaylist()->id == playlist.id;
    const auto removed = model->playlists_->remove(playlist.id);
    // The list's own row, when it was removed, is the one captured for a rollback; otherwise the
    // caller's copy is used.
    const qint64 serial = model->beginEdit(removed ? removed->first : playlist);
    if (wasSelected) {
        if (const auto owner = model->browser())
            owner->setSelectedPlaylist(std::nullopt);
    }

    std::exception_ptr failure;
    try {
        auto deleting = model->backend_->deletePlaylist(playlist.id, CancellationToken());
        co_await std::move(deleting);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        model->editSucceeded(playlist.id, serial, std::nullopt);
        model->endEdit(playlist.id);
        co_return true;
    }
    // The removal index and selection flag let endEdit put back both the row and the selection if
    // this turns out to be the last edit.
    FailedDelete failedDelete;
    if (removed)
        failedDelete.removedAt = removed->second;
    failedDelete.wasSelected = wasSelected;
    model->editFailed(playlist.id, failedDelete);
    model->endEdit(playlist.id);
    model->fail(failure, playlist.id);
    co_return false;
}

QCoro::Task<std::optional<QString>> PlaylistsModel::exportM3U(LibraryPlaylist playlist)
{
    return runExport(shared_from_this(), std::move(playlist));
}

QCoro::Task<std::optional<QString>> PlaylistsModel::runExport(std::shared_ptr<PlaylistsModel> model,
                                                              LibraryPlaylist playlist)
{
    if (!model->canExport(playlist))
        co_return std::nullopt;
    model->setMessage(std::nullopt);
    std::optional<QString> text;
    std::exception_ptr failure;
    try {
        auto exporting = model->backend_->exportPlaylist(playlist.id, CancellationToken());
        text = co_await std::move(exporting);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        model->fail(failure, std::nullopt);
        co_return std::nullopt;
    }
    qCInfo(lcPlaylistsModel, "exported a playlist");
    // The text is passed on exactly as the backend gave it.
    co_return text;
}

QCoro::Task<std::optional<LibraryPlaylist>> PlaylistsModel::importM3U(QString m3u)
{
    return runImport(shared_from_this(), std::move(m3u));
}

QCoro::Task<std::optional<LibraryPlaylist>> PlaylistsModel::runImport(std::shared_ptr<PlaylistsModel> model,
                                                                      QString m3u)
{
    // Import needs only editing support; the text is not checked here.
    if (!model->canEdit())
        co_return std::nullopt;
    model->setMessage(std::nullopt);
    std::optional<LibraryPlaylist> imported;
    std::exception_ptr failure;
    try {
        auto importing = model->backend_->importPlaylist(std::move(m3u), CancellationToken());
        imported = co_await std::move(importing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        model->fail(failure, std::nullopt);
        co_return std::nullopt;
    }
    // Like a created playlist, the imported one goes to the top of a loaded list and is selected.
    model->show(*imported);
    qCInfo(lcPlaylistsModel, "imported a playlist");
    co_return imported;
}

} // namespace LibraryBrowser
