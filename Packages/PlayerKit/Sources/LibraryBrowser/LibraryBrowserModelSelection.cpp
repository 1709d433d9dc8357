// Selection, artist groups and the track list of the library browser model.
//
// The artist list is shown as groups of same-named artists. The grouper is fed incrementally
// from the artists list (only appended records), and rebuilt only when the list was replaced:
// it shrank, or the record at the last fed position is another one.
#include "LibraryBrowser/LibraryBrowserModel.h"

#include "LibraryBrowser/DiscoverModel.h"
#include "Support/ErrorSentence.h"
#include "LibraryBrowser/FavoritesModel.h"
#include "LibraryBrowser/PlaylistEditor.h"
#include "Support/CancelledError.h"

#include <algorithm>

using MusicBackendKit::ArtistGroup;
using MusicBackendKit::ArtistGrouper;
using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::LibraryAlbum;
using MusicBackendKit::LibraryArtist;
using MusicBackendKit::LibraryPlaylist;
using MusicBackendKit::LibraryTrack;
using MusicBackendKit::MediaID;
using MusicBackendKit::MusicBackend;
using MusicBackendKit::Page;
using MusicBackendKit::PageRequest;
using Support::CancellationToken;

namespace LibraryBrowser {

namespace {

using BrowserTracks = LoadState<QList<LibraryTrack>>;

// A merged group's albums are fetched in pages of this size per member.
constexpr qint64 browserGroupAlbumsPageSize = 200;

// All albums of a merged group as one page: offset 0, the total their number, no next page.
QCoro::Task<Page<LibraryAlbum>> browserGroupAlbumsPage(std::shared_ptr<MusicBackend> backend,
                                                       ArtistGroup group, CancellationToken token)
{
    // Requests every album of all members at once, at most 200 per member, then wraps the list as
    // a single last page so that the paged list never asks for a following page.
    auto fetching = backend->albums(std::move(group), browserGroupAlbumsPageSize, token);
    QList<LibraryAlbum> albums = co_await std::move(fetching);
    co_return Page<LibraryAlbum>::last(std::move(albums));
}

// Membership is decided by artist id alone.
bool browserGroupHasMember(const ArtistGroup& group, const MediaID& id)
{
    return std::any_of(group.members.cbegin(), group.members.cend(),
                       [&id](const LibraryArtist& member) { return member.id == id; });
}

} // namespace

// Artist groups ----------------------------------------------------------------------------------

void LibraryBrowserModel::syncGrouper()
{
    // Example: with groupedCount_ 3 and lastGroupedID_ the id of items[2], a list grown to 5 still
    // counts as current and only items 3 and 4 are fed. A list shrunk to 2, or one whose items[2]
    // now has another id, counts as replaced, and the grouper is rebuilt from all records.
    const QList<LibraryArtist>& items = artists_->items();
    const qsizetype n = items.size();
    qsizetype g = groupedCount_;
    const bool current =
        n >= g && (g == 0 || (lastGroupedID_ && *lastGroupedID_ == items.at(g - 1).id));
    if (current && n == g)
        return;
    if (!current) {
        grouper_.removeAll();
        groupedCount_ = 0;
        lastGroupedID_.reset();
        g = 0;
        // An emptied list leaves the grouper empty, with nothing fed and no last id.
        if (n == 0)
            return;
    }
    // mid(g) yields only the records not yet fed; after a rebuild g is 0, so every record is fed.
    grouper_.add(items.mid(g));
    groupedCount_ = n;
    lastGroupedID_ = items.last().id;
}

const QList<ArtistGroup>& LibraryBrowserModel::artistRows()
{
    // Syncing first means the rows always reflect the artists list as it is now.
    syncGrouper();
    return grouper_.groups();
}

void LibraryBrowserModel::select(const LibraryArtist& artist)
{
    syncGrouper();
    std::optional<ArtistGroup> group = grouper_.group(artist.id);
    // An artist the grouper does not know, for example one outside the loaded list, gets a
    // one-member group of its own.
    if (!group)
        group = ArtistGrouper::group(QList<LibraryArtist>{artist}).first();
    if (section_ != LibrarySection::artists)
        setSection(LibrarySection::artists);
    applyGroup(*group);
}

void LibraryBrowserModel::select(const ArtistGroup& group)
{
    if (section_ != LibrarySection::artists)
        setSection(LibrarySection::artists);
    applyGroup(group);
}

void LibraryBrowserModel::applyGroup(const ArtistGroup& group)
{
    // The previous member ids decide later whether the albums must reload when the first artist
    // stays the same.
    QList<MediaID> previous;
    if (selectedArtistGroup_)
        previous = selectedArtistGroup_->memberIDs();
    else if (selectedArtist_)
        previous = {selectedArtist_->id};

    // The group is set before the artist so that setSelectedArtist finds the new artist in it and
    // keeps the group instead of clearing it.
    setSelectedArtistGroup(group);
    const LibraryArtist first = group.members.first();
    // A different first member makes setSelectedArtist reload albums and clear the album itself,
    // so this path returns at once.
    if (selectedArtist_ != first) {
        setSelectedArtist(first);
        return;
    }
    // With the same first artist, albums reload only when the member set changed, for example a
    // group that grew from one member to two.
    if (previous != group.memberIDs()) {
        loadArtistAlbums();
        setSelectedAlbum(std::nullopt);
    }
}

void LibraryBrowserModel::setSelectedArtistGroup(std::optional<ArtistGroup> group)
{
    if (selectedArtistGroup_ == group)
        return;
    selectedArtistGroup_ = std::move(group);
    Q_EMIT selectedArtistGroupChanged();
}

void LibraryBrowserModel::setSelectedArtist(std::optional<LibraryArtist> artist)
{
    if (selectedArtist_ == artist)
        return;
    selectedArtist_ = std::move(artist);
    Q_EMIT selectedArtistChanged();
    // An artist that is not a member of the selected group clears the group, so picking a single
    // artist never leaves a merged group selected.
    if (!selectedArtist_ || !selectedArtistGroup_
        || !browserGroupHasMember(*selectedArtistGroup_, selectedArtist_->id))
        setSelectedArtistGroup(std::nullopt);
    // Every change of artist reloads the albums and clears the selected album.
    loadArtistAlbums();
    setSelectedAlbum(std::nullopt);
}

void LibraryBrowserModel::loadArtistAlbums()
{
    if (!selectedArtist_) {
        artistAlbums_->reset();
        return;
    }
    const std::shared_ptr<MusicBackend> backend = backend_;
    // A merged group ignores the page request and fetches every album in one call; a single artist
    // is loaded page by page.
    if (selectedArtistGroup_ && selectedArtistGroup_->isMerged()) {
        const ArtistGroup group = *selectedArtistGroup_;
        artistAlbums_->reload([backend, group](PageRequest, CancellationToken token) {
            return browserGroupAlbumsPage(backend, group, token);
        });
        return;
    }
    const MediaID artist = selectedArtist_->id;
    artistAlbums_->reload([backend, artist](PageRequest page, CancellationToken token) {
        return backend->albums(std::optional<MediaID>(artist), page, token);
    });
}

// Albums and playlists ---------------------------------------------------------------------------

void LibraryBrowserModel::select(const LibraryAlbum& album)
{
    // Only the playlists section switches to albums; any other section is kept.
    if (section_ == LibrarySection::playlists)
        setSection(LibrarySection::albums);
    if (album.artistID) {
        const MediaID& artistID = *album.artistID;
        // The album fits when its artist is the selected artist or a member of the selected group,
        // and then the artist selection is left as it is.
        const bool fits = (selectedArtist_ && selectedArtist_->id == artistID)
                          || (selectedArtistGroup_ && browserGroupHasMember(*selectedArtistGroup_, artistID));
        if (!fits) {
            syncGrouper();
            // A known artist selects its group. Outside the artists section an unknown artist
            // clears the selection; inside it, a one-member group is built from the album's artist
            // id and name, empty when the name is missing.
            if (const std::optional<ArtistGroup> group = grouper_.group(artistID)) {
                applyGroup(*group);
            } else if (section_ != LibrarySection::artists) {
                setSelectedArtist(std::nullopt);
            } else {
                const LibraryArtist artist(artistID, album.artistName.value_or(QString()),
                                           std::nullopt, std::nullopt);
                applyGroup(ArtistGrouper::group(QList<LibraryArtist>{artist}).first());
            }
        }
    }
    // The album is set last, because applyGroup and setSelectedArtist clear the album on their
    // way.
    setSelectedAlbum(album);
}

void LibraryBrowserModel::setSelectedAlbum(std::optional<LibraryAlbum> album)
{
    if (selectedAlbum_ == album)
        return;
    selectedAlbum_ = std::move(album);
    Q_EMIT selectedAlbumChanged();
    // Selecting an album closes the playlist editor and loads its tracks; clearing it keeps the
    // tracks while a playlist is still selected.
    if (selectedAlbum_) {
        playlistEditor_->close();
        const std::shared_ptr<MusicBackend> backend = backend_;
        const MediaID id = selectedAlbum_->id;
        loadTracks([backend, id](CancellationToken token) { return backend->tracks(id, token); });
    } else if (!selectedPlaylist_) {
        dropTracks();
    }
}

void LibraryBrowserModel::select(const LibraryPlaylist& playlist)
{
    if (section_ != LibrarySection::playlists && section_ != LibrarySection::favorites)
        setSection(LibrarySection::playlists);
    setSelectedPlaylist(playlist);
}

void LibraryBrowserModel::setSelectedPlaylist(std::optional<LibraryPlaylist> playlist)
{
    if (selectedPlaylist_ == playlist)
        return;
    // Ids are compared as well as records: a playlist replaced by a record with the same id
    // updates the property, but does not close the editor or reload tracks.
    const std::optional<MediaID> oldID =
        selectedPlaylist_ ? std::optional<MediaID>(selectedPlaylist_->id) : std::nullopt;
    selectedPlaylist_ = std::move(playlist);
    Q_EMIT selectedPlaylistChanged();
    const std::optional<MediaID> newID =
        selectedPlaylist_ ? std::optional<MediaID>(selectedPlaylist_->id) : std::nullopt;
    if (oldID == newID)
        return;
    playlistEditor_->close();
    if (!selectedPlaylist_) {
        // Deselecting a playlist keeps the tracks of a selected album.
        if (!selectedAlbum_)
            dropTracks();
        return;
    }
    const std::shared_ptr<MusicBackend> backend = backend_;
    const MediaID id = *newID;
    loadTracks([backend, id](CancellationToken token) { return backend->tracksOfPlaylist(id, token); });
}

void LibraryBrowserModel::selectDiscoverRow(const QString& key)
{
    if (!discover_)
        return;
    discover_->setSelectedRowID(key);
    // Already in discover, only a connected model reloads the section.
    if (section_ == LibrarySection::discover) {
        if (isConnected())
            loadSection(false);
    } else {
        setSection(LibrarySection::discover);
    }
}

// Tracks -----------------------------------------------------------------------------------------

void LibraryBrowserModel::setTracks(BrowserTracks tracks)
{
    if (tracks_ == tracks)
        return;
    tracks_ = std::move(tracks);
    Q_EMIT tracksChanged();
}

void LibraryBrowserModel::loadTracks(TrackLoader loader)
{
    // The loader is kept so that retryTracks, resumeSelection and playlist updates can run the
    // same load again.
    trackLoader_ = std::move(loader);
    // A new ticket makes every earlier load stale, and the loading phase shows at once.
    const Support::LatestOnly::Ticket ticket = trackLoads_.begin();
    setTracks(BrowserTracks::loading());
    [[maybe_unused]] QCoro::Task<void> task = runTracks(QPointer(this), trackLoader_, ticket);
}

QCoro::Task<void> LibraryBrowserModel::runTracks(QPointer<LibraryBrowserModel> model,
                                                 TrackLoader loader, Support::LatestOnly::Ticket ticket)
{
    QList<LibraryTrack> rows;
    std::exception_ptr failure;
    try {
        auto loading = loader(ticket.token);
        rows = co_await std::move(loading);
    } catch (const Support::CancelledError&) {
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // The model may have gone during the await; then the result is dropped.
    if (!model)
        co_return;
    if (failure) {
        model->report(failure, FailurePhase::browse);
        // The pointer is checked again after report, in case the model was destroyed during it.
        if (model)
            model->tracksFinished(BrowserTracks::failed(Support::errorSentenceOrUnknown(failure)), ticket);
        co_return;
    }
    model->tracksFinished(BrowserTracks::loaded(std::move(rows)), ticket);
}

void LibraryBrowserModel::tracksFinished(BrowserTracks state, const Support::LatestOnly::Ticket& ticket)
{
    // A load that was replaced or dropped meanwhile changes nothing.
    if (!trackLoads_.isCurrent(ticket))
        return;
    setTracks(state);
    // The editor opens only for loaded playlist tracks while no album is selected.
    if (!selectedAlbum_ && selectedPlaylist_ && state.kind == BrowserTracks::Kind::loaded)
        playlistEditor_->open(*selectedPlaylist_, *state.value);
}

void LibraryBrowserModel::dropTracks()
{
    // Invalidating makes a load still in flight stale, so its result cannot bring the tracks back.
    trackLoads_.invalidate();
    // With no loader left, retryTracks and resumeSelection have nothing to run until something new
    // is selected.
    trackLoader_ = {};
    setTracks(BrowserTracks::idle());
    playlistEditor_->close();
}

void LibraryBrowserModel::retryTracks()
{
    if (trackLoader_)
        loadTracks(trackLoader_);
}

void LibraryBrowserModel::resumeSelection()
{
    // Discover rows reload only when they are idle or failed; rows that are loaded or loading are
    // kept.
    if (discover_) {
        const auto kind = discover_->rows().kind;
        using RowsKind = std::decay_t<decltype(discover_->rows())>::Kind;
        if (kind == RowsKind::idle || kind == RowsKind::failed)
            discover_->reloadRows();
    }
    if (isConnected())
        loadSection(false);
    // Each part reloads only where it is idle, so resuming does not refetch lists that are already
    // loaded.
    if (selectedArtist_ && artistAlbums_->phase().isIdle())
        artistAlbums_->reload();
    if (tracks_.isIdle() && trackLoader_)
        loadTracks(trackLoader_);
    if (has(BackendCapabilities::playlistEditing))
        loadPlaylistsIfNeeded();
}

void LibraryBrowserModel::loadPlaylistsIfNeeded()
{
    // The idle check makes repeated calls cheap: a list that is loading or loaded is not fetched
    // again.
    if (!isConnected() || !has(BackendCapabilities::playlists) || !playlists_->phase().isIdle())
        return;
    const std::shared_ptr<MusicBackend> backend = backend_;
    playlists_->reload([backend](PageRequest page, CancellationToken token) {
        return backend->playlists(page, token);
    });
}

// Favourites (the browser's side of a confirmed change) -------------------------------------------

void LibraryBrowserModel::patchFavorite(const MediaID& id, bool value)
{
    // A generic lambda, so the same mark applies to each record type that has isFavorite.
    const auto mark = [value](auto& record) { record.isFavorite = value; };
    switch (id.kind) {
    case MusicBackendKit::MediaKind::artist:
        artists_->update(id, mark);
        break;
    case MusicBackendKit::MediaKind::album:
        // An album can appear in both album lists, so both are patched.
        allAlbums_->update(id, mark);
        artistAlbums_->update(id, mark);
        break;
    case MusicBackendKit::MediaKind::playlist:
        playlists_->update(id, mark);
        break;
    case MusicBackendKit::MediaKind::radio:
        radios_->update(id, mark);
        break;
    // No list here holds tracks, but the favorites model is still told below.
    case MusicBackendKit::MediaKind::track:
        break;
    }
    favorites_->favoritesChanged(id, value);
}

} // namespace LibraryBrowser
