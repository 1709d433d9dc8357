// Playlist management over the browser model's playlists list (the same list object, edited in
// place): create, rename, delete, import, export, add to a playlist; the state the library window
// presents (the name sheet request, the playlist awaiting delete confirmation, the message bar
// text); the per-playlist refusals of the source; the three most recent Add to Playlist targets,
// kept in the user defaults under "library.playlists.recentTargets" as compact JSON
// ([{"kind":"playlist","rawValue":"7"}], newest first).
//
// Renames and deletes are optimistic: row and selection change at once and are put back when
// the source refuses. While renames or deletes of one playlist are in flight, an EditRecord
// tracks them, so that a failure never rolls back over a later change that the source accepted:
//
//   first rename/delete starts     record made: inFlight 1, known = the row it captured
//   another one starts             inFlight + 1
//   one succeeds                   when it is the latest-started success so far: known = its
//                                  result (the renamed row; none after a delete)
//   one fails                      refusal, message and log line at once; failurePending
//   the last one in flight ends    when a failure is pending: list and selection show `known`
//                                  (re-inserted at a failed delete's index when that delete
//                                  removed it; nothing when known is none); the record goes
//
// A lone operation rolls back exactly to the row it captured.
//
// Ownership: held by std::shared_ptr; every asynchronous operation keeps the model alive across
// its request, so it still edits the list it was given when the browser model is gone, and then
// skips every selection step. The browser model is held weakly.
//
// Threads: the main thread only.
#pragma once

#include "LibraryBrowser/AddToPlaylistMenu.h"
#include "LibraryBrowser/PagedList.h"
#include "MusicBackendKit/LibraryPlaylist.h"
#include "MusicBackendKit/MediaID.h"
#include "MusicBackendKit/MusicBackend.h"

#include <QCoroTask>
#include <QHash>
#include <QHashFunctions>
#include <QList>
#include <QObject>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

namespace Support {
class Defaults;
}

namespace LibraryBrowser {

class LibraryBrowserModel;

class PlaylistsModel final : public QObject, public std::enable_shared_from_this<PlaylistsModel> {
    Q_OBJECT

public:
    // The request of the playlist name sheet: create (with the items to add) or rename.
    struct NameSheet {
        enum class Kind { create, rename };
        Kind kind = Kind::create;
        QList<MusicBackendKit::MediaID> adding;   // create only
        MusicBackendKit::LibraryPlaylist playlist; // rename only

        static NameSheet create(QList<MusicBackendKit::MediaID> adding) { return {Kind::create, std::move(adding), {}}; }
        static NameSheet rename(MusicBackendKit::LibraryPlaylist p) { return {Kind::rename, {}, std::move(p)}; }

        // "create" or "rename:<raw id>"
        QString id() const;
        QString title() const;
        QString initialName() const;
        QString confirmTitle() const;

        friend bool operator==(const NameSheet&, const NameSheet&) = default;
        friend size_t qHash(const NameSheet& sheet, size_t seed = 0)
        {
            return qHashMulti(seed, static_cast<int>(sheet.kind), sheet.adding, sheet.playlist);
        }
    };

    // `defaults` outlives the model.
    PlaylistsModel(std::shared_ptr<MusicBackendKit::MusicBackend> backend,
                   std::shared_ptr<PagedList<MusicBackendKit::LibraryPlaylist>> playlists,
                   Support::Defaults& defaults);
    ~PlaylistsModel() override;

    // "library.playlists.recentTargets"
    static QString recentTargetsKey();

    // The browser model that owns this one, held weakly.
    void setBrowser(std::weak_ptr<LibraryBrowserModel> browser);

    const std::shared_ptr<PagedList<MusicBackendKit::LibraryPlaylist>>& playlists() const
    {
        return playlists_;
    }

    // Observable ---------------------------------------------------------------------------------

    const std::optional<NameSheet>& nameSheet() const { return nameSheet_; }
    void setNameSheet(std::optional<NameSheet> sheet);
    const std::optional<MusicBackendKit::LibraryPlaylist>& pendingDelete() const { return pendingDelete_; }
    void setPendingDelete(std::optional<MusicBackendKit::LibraryPlaylist> playlist);
    const std::optional<QString>& message() const { return message_; }
    // Per playlist, the text with which the source last forbade an edit.
    const QHash<MusicBackendKit::MediaID, QString>& refusals() const { return refusals_; }
    // Newest first.
    const QList<MusicBackendKit::MediaID>& recentTargets() const { return recentTargets_; }

    // Checks (the capabilities are read afresh each time) ------------------------------------------

    bool canEdit() const;
    bool canRename(const MusicBackendKit::LibraryPlaylist& playlist) const;
    bool canDelete(const MusicBackendKit::LibraryPlaylist& playlist) const;
    bool canExport(const MusicBackendKit::LibraryPlaylist& playlist) const;
    // The recorded refusal, else the built-in text for a built-in playlist, else none.
    std::optional<QString> refusal(const MusicBackendKit::LibraryPlaylist& playlist) const;

    // The window's requests ------------------------------------------------------------------------

    void dismissMessage();
    void askToCreate(QList<MusicBackendKit::MediaID> adding);
    void askToRename(const MusicBackendKit::LibraryPlaylist& playlist);
    void askToDelete(const MusicBackendKit::LibraryPlaylist& playlist);
    QList<AddToPlaylistMenu::Entry> addEntries(const std::optional<MusicBackendKit::MediaID>& excluding) const;

    // Operations on the source -----------------------------------------------------------------------

    // The new playlist, or none (refused or failed).
    QCoro::Task<std::optional<MusicBackendKit::LibraryPlaylist>> create(QString name);
    // A status text (the add notice or a failure), or none after creating without items.
    QCoro::Task<std::optional<QString>> create(QString name, QList<MusicBackendKit::MediaID> items);
    // The add notice, or the failure's text.
    QCoro::Task<QString> add(QList<MusicBackendKit::MediaID> items, MusicBackendKit::LibraryPlaylist playlist);
    // Whether the playlist now bears the name.
    QCoro::Task<bool> rename(MusicBackendKit::LibraryPlaylist playlist, QString name);
    // Whether the playlist is gone.
    QCoro::Task<bool> deletePlaylist(MusicBackendKit::LibraryPlaylist playlist);
    // The M3U text exactly as the source gave it, or none.
    QCoro::Task<std::optional<QString>> exportM3U(MusicBackendKit::LibraryPlaylist playlist);
    // The imported playlist, or none.
    QCoro::Task<std::optional<MusicBackendKit::LibraryPlaylist>> importM3U(QString m3u);

Q_SIGNALS:
    void nameSheetChanged();
    void pendingDeleteChanged();
    void messageChanged();
    void refusalsChanged();
    void recentTargetsChanged();

private:
    // A failed delete that is to be put back once nothing else of its playlist is in flight.
    struct FailedDelete {
        std::optional<qsizetype> removedAt; // where the delete took the row out, if it did
        bool wasSelected = false;
    };
    // Renames and deletes of one playlist in flight (see the header comment).
    struct EditRecord {
        int inFlight = 0;
        std::optional<MusicBackendKit::LibraryPlaylist> known;
        qint64 latestSuccess = 0; // start serial of the latest-started success so far
        bool failurePending = false;
        std::optional<FailedDelete> failedDelete;
    };

    std::shared_ptr<LibraryBrowserModel> browser() const;
    void setMessage(std::optional<QString> message);
    void apply(const MusicBackendKit::LibraryPlaylist& playlist);
    void fail(const std::exception_ptr& error, const std::optional<MusicBackendKit::MediaID>& id);
    void recordRecent(const MusicBackendKit::MediaID& id);
    // Puts a new playlist at the top of a loaded list and selects it.
    void show(const MusicBackendKit::LibraryPlaylist& playlist);

    qint64 beginEdit(const MusicBackendKit::LibraryPlaylist& captured);
    void editSucceeded(const MusicBackendKit::MediaID& id, qint64 serial,
                       std::optional<MusicBackendKit::LibraryPlaylist> result);
    void editFailed(const MusicBackendKit::MediaID& id, std::optional<FailedDelete> failedDelete);
    void endEdit(const MusicBackendKit::MediaID& id);
    void restoreDeleted(const MusicBackendKit::LibraryPlaylist& row, const FailedDelete& failedDelete);

    static QCoro::Task<std::optional<MusicBackendKit::LibraryPlaylist>>
    runCreate(std::shared_ptr<PlaylistsModel> model, QString name);
    static QCoro::Task<std::optional<QString>> runCreateAdding(std::shared_ptr<PlaylistsModel> model, QString name,
                                                               QList<MusicBackendKit::MediaID> items);
    static QCoro::Task<QString> runAdd(std::shared_ptr<PlaylistsModel> model, QList<MusicBackendKit::MediaID> items,
                                       MusicBackendKit::LibraryPlaylist playlist);
    static QCoro::Task<bool> runRename(std::shared_ptr<PlaylistsModel> model, MusicBackendKit::LibraryPlaylist playlist,
                                       QString name);
    static QCoro::Task<bool> runDelete(std::shared_ptr<PlaylistsModel> model, MusicBackendKit::LibraryPlaylist playlist);
    static QCoro::Task<std::optional<QString>> runExport(std::shared_ptr<PlaylistsModel> model,
                                                         MusicBackendKit::LibraryPlaylist playlist);
    static QCoro::Task<std::optional<MusicBackendKit::LibraryPlaylist>> runImport(std::shared_ptr<PlaylistsModel> model,
                                                                                  QString m3u);

    std::shared_ptr<MusicBackendKit::MusicBackend> backend_;
    std::shared_ptr<PagedList<MusicBackendKit::LibraryPlaylist>> playlists_;
    Support::Defaults& defaults_;
    std::weak_ptr<LibraryBrowserModel> browser_;

    std::optional<NameSheet> nameSheet_;
    std::optional<MusicBackendKit::LibraryPlaylist> pendingDelete_;
    std::optional<QString> message_;
    QHash<MusicBackendKit::MediaID, QString> refusals_;
    QList<MusicBackendKit::MediaID> recentTargets_;

    QHash<MusicBackendKit::MediaID, EditRecord> edits_;
    qint64 editsStarted_ = 0;
};

} // namespace LibraryBrowser
