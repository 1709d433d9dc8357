// The user's favourites of one music source in five kinds (one paged list per kind, the number
// of favourites per kind, the kind on screen), and the favourite state the library window shows
// for library items. A change the user makes shows at once as an override, goes to the source,
// and is then confirmed or rolled back; changes the source reports arrive through the same
// confirmation path (applyFavorite). One instance belongs to each library browser model, which
// installs onConfirmed.
//
// Effective state of an item: its override, else its confirmed value, else the record's own
// isFavorite (absent = false).
//
// Overlapping requests for one item: each raises the item's generation; only the latest one
// confirms or rolls back, an overtaken one changes nothing and answers none.
//
// Counts: at most one counts task (countsTaskSerial_); its five requests run concurrently and
// each catches its own error. Cancelling the task cancels the requests, and the load still ends
// by applying what came back, unless a newer load started (countsGeneration_).
//
// Ownership: held by std::shared_ptr (set() keeps the model alive across its request); tasks
// that only update state hold it weakly.
//
// Threads: the main thread only.
#pragma once

#include "LibraryBrowser/FavoriteKind.h"
#include "LibraryBrowser/ListPhase.h"
#include "LibraryBrowser/PagedList.h"
#include "MusicBackendKit/LibraryAlbum.h"
#include "MusicBackendKit/LibraryArtist.h"
#include "MusicBackendKit/LibraryPlaylist.h"
#include "MusicBackendKit/LibraryRadio.h"
#include "MusicBackendKit/LibraryTrack.h"
#include "MusicBackendKit/MediaID.h"
#include "MusicBackendKit/MusicBackend.h"
#include "Support/CancellationSource.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace LibraryBrowser {

class FavoritesModel final : public QObject, public std::enable_shared_from_this<FavoritesModel> {
    Q_OBJECT

public:
    // Lists are made with `pageSize`, prefetch distance 10 and no loader. Loads nothing.
    FavoritesModel(std::shared_ptr<MusicBackendKit::MusicBackend> backend, qint64 pageSize);
    ~FavoritesModel() override;

    // Told every confirmed value (item, value); installed by the browser model.
    std::function<void(const MusicBackendKit::MediaID&, bool)> onConfirmed;

    // Observable -----------------------------------------------------------------------------------

    // Requested values not yet confirmed or rolled back.
    const QHash<MusicBackendKit::MediaID, bool>& overrides() const { return overrides_; }
    // The last confirmed value of each item during this model's life.
    const QHash<MusicBackendKit::MediaID, bool>& confirmed() const { return confirmed_; }
    // The kinds whose count is known.
    const QHash<FavoriteKind, qint64>& counts() const { return counts_; }
    FavoriteKind selectedKind() const { return selectedKind_; }
    // Another kind is stored and its list loaded when it is idle.
    void setSelectedKind(FavoriteKind kind);

    const std::shared_ptr<PagedList<MusicBackendKit::LibraryTrack>>& tracks() const { return tracks_; }
    const std::shared_ptr<PagedList<MusicBackendKit::LibraryAlbum>>& albums() const { return albums_; }
    const std::shared_ptr<PagedList<MusicBackendKit::LibraryArtist>>& artists() const { return artists_; }
    const std::shared_ptr<PagedList<MusicBackendKit::LibraryPlaylist>>& playlists() const { return playlists_; }
    const std::shared_ptr<PagedList<MusicBackendKit::LibraryRadio>>& radios() const { return radios_; }

    // Checks -----------------------------------------------------------------------------------------

    // The source has the favourites capability.
    bool isAvailable() const;
    const ListPhase& phase(FavoriteKind kind) const;
    // The effective state: override, else confirmed, else `stored` (absent = false).
    bool isFavorite(const MusicBackendKit::MediaID& id, std::optional<bool> stored) const;
    // What the favourite command of a selection sets: true when any state is false.
    static bool target(const QList<bool>& states);

    // Loads ------------------------------------------------------------------------------------------

    // The favourites section was shown; `reloading` when the user asked for a reload.
    void sectionAppeared(bool reloading);
    // Loads the five counts (the body of the counts task).
    QCoro::Task<void> loadCounts(Support::CancellationToken token = {});
    // Stops the counts task and the loads of the five lists; what is loaded stays.
    void cancelLists();

    // Favourite state --------------------------------------------------------------------------------

    // Requests the value; answers none on success or when overtaken, else the failure's text.
    QCoro::Task<std::optional<QString>> set(MusicBackendKit::MediaID id, bool value);
    // set() with the opposite of the effective state.
    QCoro::Task<std::optional<QString>> toggle(MusicBackendKit::MediaID id, std::optional<bool> stored);
    // Records a confirmed value (absent counts as false) of an item.
    void applyFavorite(std::optional<bool> value, const MusicBackendKit::MediaID& id);
    // Brings the lists and counts in line with a confirmed value.
    void favoritesChanged(const MusicBackendKit::MediaID& id, bool value);
    // Forgets every state, stops and empties the counts and lists.
    void reset();

Q_SIGNALS:
    void overridesChanged();
    void confirmedChanged();
    void countsChanged();
    void selectedKindChanged();

private:
    template <typename Visit>
    decltype(auto) withList(FavoriteKind kind, Visit&& visit) const;
    void reloadList(FavoriteKind kind);
    void startCountsTask();
    void setCounts(QHash<FavoriteKind, qint64> counts);
    void setOverride(const MusicBackendKit::MediaID& id, std::optional<bool> value);
    static QCoro::Task<void> runCountsTask(QPointer<FavoritesModel> model, qint64 serial,
                                           Support::CancellationToken token);
    static QCoro::Task<void> runLoadCounts(QPointer<FavoritesModel> model,
                                           std::shared_ptr<MusicBackendKit::MusicBackend> backend,
                                           Support::CancellationToken token);
    static QCoro::Task<std::optional<QString>> runSet(std::shared_ptr<FavoritesModel> model,
                                                      MusicBackendKit::MediaID id, bool value);

    std::shared_ptr<MusicBackendKit::MusicBackend> backend_;
    QHash<MusicBackendKit::MediaID, bool> overrides_;
    QHash<MusicBackendKit::MediaID, bool> confirmed_;
    QHash<MusicBackendKit::MediaID, qint64> generations_;
    QHash<FavoriteKind, qint64> counts_;
    FavoriteKind selectedKind_ = FavoriteKind::tracks;
    std::shared_ptr<PagedList<MusicBackendKit::LibraryTrack>> tracks_;
    std::shared_ptr<PagedList<MusicBackendKit::LibraryAlbum>> albums_;
    std::shared_ptr<PagedList<MusicBackendKit::LibraryArtist>> artists_;
    std::shared_ptr<PagedList<MusicBackendKit::LibraryPlaylist>> playlists_;
    std::shared_ptr<PagedList<MusicBackendKit::LibraryRadio>> radios_;

    qint64 countsTaskSerial_ = 0; // the running counts task; 0 when none
    qint64 countsTasksStarted_ = 0;
    std::unique_ptr<Support::CancellationSource> countsCancel_;
    qint64 countsGeneration_ = 0;
};

} // namespace LibraryBrowser
