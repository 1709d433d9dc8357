// The playlist window model's state and derived values: which list is shown, its rows, sums and
// shade line, scrolling, selection, playing a row and the window size in steps.
#include "PlaylistModel.h"

#include "AudioCore/Import/PlaylistSortKey.h"
#include "AudioCore/Player/Player.h"
#include "SkinKit/Display/PlaylistScroll.h"
#include "SkinKit/Display/PlaylistText.h"
#include "Support/ControlCharacters.h"
#include "Support/Defaults.h"

#include <QUrl>
#include <QVariantList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Tavlen {

using AudioCore::Track;
using MusicBackendKit::RemoteQueueSnapshot;
using SkinKit::PlaylistLayout;
using SkinKit::PlaylistScroll;
using SkinKit::PlaylistText;

namespace {

// A length that counts: finite and above zero; anything else is unknown.
std::optional<double> knownSeconds(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return std::nullopt;
    return seconds;
}

// The path part of the item's media id read as a URL, or of "about:blank". Set directly:
// Track::Source::file would resolve a relative path against the working folder.
Track::Source remoteSource(const MusicBackendKit::RemoteQueueItem& item)
{
    if (item.item) {
        const QUrl url(item.item->rawValue, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty())
            return Track::Source{url.path()};
    }
    return Track::Source{QUrl(QStringLiteral("about:blank")).path()};
}

// A stored step count: an integer, negatives raised to 0, limited to maxSteps.
std::optional<qint64> storedStep(const QVariant& value)
{
    // Only int and long long values count, so a stored double such as 3.0 or a string such as "3"
    // gives none. In range, -2 becomes 0 and anything above maxSteps becomes maxSteps.
    const int type = value.typeId();
    if (type != QMetaType::LongLong && type != QMetaType::Int)
        return std::nullopt;
    return std::clamp<qint64>(value.toLongLong(), 0, PlaylistModel::maxSteps);
}

const QList<Track>& noTracks()
{
    // A function-local static, so tracks() can hand out a reference that stays valid when the
    // window shows neither list.
    static const QList<Track> empty;
    return empty;
}

} // namespace

// hooks_ starts as completed defaults, so every hook can be called before setHooks runs. steps_
// comes from the stored preference.
PlaylistModel::PlaylistModel(AudioCore::Player& player, Support::Defaults& defaults, QObject* parent)
    : QObject(parent),
      player_(player),
      defaults_(defaults),
      hooks_(completed({})),
      steps_(readSteps(defaults))
{
    // Queue edits and track changes both drop the cached indices and sums and emit tracksChanged.
    // The observer holds a QPointer, and the destructor removes it from the player.
    connect(&player_, &AudioCore::Player::queueChanged, this, &PlaylistModel::shownListChanged);
    const QPointer<PlaylistModel> model(this);
    playerEvents_ = player_.addEventObserver([model](const AudioCore::PlayerEvent& event) {
        if (model && event.kind == AudioCore::PlayerEvent::Kind::trackChanged)
            model->shownListChanged();
    });
}

PlaylistModel::~PlaylistModel()
{
    player_.removeEventObserver(playerEvents_);
}

// Any malformed value gives zero steps rather than a partial size: not a list, a length other than
// two, or a non-integer entry. For example, [3, 2] gives {3, 2}, while [3] or [3, "x"] gives zero.
PlaylistLayout::Steps PlaylistModel::readSteps(const Support::Defaults& defaults)
{
    const std::optional<QVariantList> stored = defaults.listValue(stepsPreferenceKey()).value();
    if (!stored)
        return PlaylistLayout::Steps::zero();
    const QVariantList& list = *stored;
    if (list.size() != 2)
        return PlaylistLayout::Steps::zero();
    const std::optional<qint64> width = storedStep(list.at(0));
    const std::optional<qint64> height = storedStep(list.at(1));
    if (!width || !height)
        return PlaylistLayout::Steps::zero();
    return {*width, *height};
}

// Fills only the hooks left empty. The defaults treat the local queue as shown and playing, and
// make remote edits finish at once.
PlaylistHooks PlaylistModel::completed(PlaylistHooks hooks)
{
    if (!hooks.isLocal)
        hooks.isLocal = [] { return true; };
    if (!hooks.isPlayingLocalQueue)
        hooks.isPlayingLocalQueue = [] { return true; };
    if (!hooks.onEditRemote)
        hooks.onEditRemote = [](MusicBackendKit::QueueEdit) -> QCoro::Task<void> { co_return; };
    return hooks;
}

void PlaylistModel::setHooks(PlaylistHooks hooks)
{
    hooks_ = completed(std::move(hooks));
    // New hooks can change which list tracks() returns, so the caches reset and the window
    // repaints.
    shownListChanged();
}

void PlaylistModel::outputChanged()
{
    shownListChanged();
}

// Caches are only dropped here and rebuilt lazily on the next read of selectedIndices() or sums().
void PlaylistModel::shownListChanged()
{
    selectedIndices_.reset();
    sums_.reset();
    Q_EMIT tracksChanged();
}

// Unlike shownListChanged, this emits nothing. It is for changes to the rows or the selection
// whose signal the caller emits itself.
void PlaylistModel::selectionInputsChanged()
{
    selectedIndices_.reset();
    sums_.reset();
}

// Stored ------------------------------------------------------------------------------------------

void PlaylistModel::setRemote(std::optional<RemoteQueueSnapshot> remote)
{
    // An identical snapshot changes nothing, not even remoteChanged.
    if (remote == remote_)
        return;
    // Switching lists counts even when the rebuild reports no row change. Going from no snapshot
    // to an empty one leaves both row lists empty, yet the window now shows the remote list.
    const bool switchesList = remote.has_value() != remote_.has_value();
    // Read before remote_ is replaced, so a moved current item can be detected with the same rows.
    const std::optional<int> currentBefore = currentIndex();
    remote_ = std::move(remote);
    const bool rowsDiffer = rebuildRemoteTracks();
    if (switchesList || rowsDiffer) {
        shownListChanged();
    } else if (currentIndex() != currentBefore) {
        // The same rows with another current item: the marked row and the shade line move; the
        // sums stay valid.
        Q_EMIT tracksChanged();
    }
    Q_EMIT remoteChanged();
}

// Returns whether the rows changed. Each item id keeps the UUID it had in the previous snapshot,
// so a selection held by id survives a refresh. Items that repeat an id within one snapshot share
// a UUID: "a", "b", "a" gives the first and third rows the same id. Ids missing from the new
// snapshot are forgotten because remoteIDs_ is replaced.
bool PlaylistModel::rebuildRemoteTracks()
{
    if (!remote_) {
        const bool hadRows = !remoteTracks_.isEmpty();
        remoteTracks_.clear();
        return hadRows;
    }
    QHash<QString, QUuid> ids;
    ids.reserve(remote_->items.size());
    QList<Track> tracks;
    tracks.reserve(remote_->items.size());
    for (const MusicBackendKit::RemoteQueueItem& item : remote_->items) {
        QUuid id = ids.value(item.id);
        if (id.isNull())
            id = remoteIDs_.value(item.id);
        if (id.isNull())
            id = QUuid::createUuid();
        ids.insert(item.id, id);
        Track track;
        track.id = id;
        track.title = item.title;
        track.artist = item.artist.value_or(QString());
        track.album = item.album;
        // A missing or non-finite length becomes 0, which knownSeconds later reads as unknown.
        track.duration = item.duration && std::isfinite(*item.duration) ? *item.duration : 0;
        track.source = remoteSource(item);
        tracks.append(std::move(track));
    }
    remoteIDs_ = std::move(ids);
    // The selection is pruned against the new rows before they replace the old ones. setSelection
    // then emits selectionChanged only if the pruning removed something.
    AudioCore::PlaylistSelection pruned = selection_;
    pruned.prune(tracks);
    const bool rowsDiffer = tracks != remoteTracks_;
    remoteTracks_ = std::move(tracks);
    if (rowsDiffer)
        selectionInputsChanged();
    setSelection(std::move(pruned));
    return rowsDiffer;
}

void PlaylistModel::setSelection(AudioCore::PlaylistSelection selection)
{
    if (selection == selection_)
        return;
    selection_ = std::move(selection);
    selectionInputsChanged();
    Q_EMIT selectionChanged();
}

// Exact comparison with no clamping. Callers pass positions already computed by PlaylistScroll.
void PlaylistModel::setScrollPosition(double position)
{
    if (position == scrollPosition_)
        return;
    scrollPosition_ = position;
    Q_EMIT scrollPositionChanged();
}

void PlaylistModel::setOpenMenu(std::optional<PlaylistLayout::Menu> menu)
{
    if (menu == openMenu_)
        return;
    openMenu_ = menu;
    Q_EMIT openMenuChanged();
}

void PlaylistModel::setDraggingScroll(bool dragging)
{
    if (dragging == isDraggingScroll_)
        return;
    isDraggingScroll_ = dragging;
    Q_EMIT isDraggingScrollChanged();
}

// Only the upper bound is applied here. The pair is stored as two integers in the list form
// readSteps reads back. A request that equals the current steps after limiting neither writes nor
// emits.
void PlaylistModel::setSteps(PlaylistLayout::Steps steps)
{
    const PlaylistLayout::Steps limited(std::min(steps.width(), maxSteps), std::min(steps.height(), maxSteps));
    if (limited == steps_)
        return;
    steps_ = limited;
    defaults_.set(stepsPreferenceKey(), QVariantList{qint64(limited.width()), qint64(limited.height())});
    Q_EMIT stepsChanged();
}

// Derived -------------------------------------------------------------------------------------------

const QList<Track>& PlaylistModel::tracks() const
{
    // The remote snapshot wins over the local queue. With neither, the window shows an empty list.
    if (remote_)
        return remoteTracks_;
    if (hooks_.isLocal())
        return player_.queue().tracks();
    return noTracks();
}

std::optional<int> PlaylistModel::currentIndex() const
{
    // A remote current index outside the rebuilt rows, or negative, marks no row.
    if (remote_) {
        const std::optional<qint64> current = remote_->currentIndex;
        if (!current || *current < 0 || *current >= remoteTracks_.size())
            return std::nullopt;
        return int(*current);
    }
    // A local row is marked current only when the window shows the local queue and that queue is
    // what plays.
    if (hooks_.isLocal() && hooks_.isPlayingLocalQueue())
        return player_.queue().currentIndex();
    return std::nullopt;
}

qint64 PlaylistModel::visibleRows() const
{
    return PlaylistLayout(steps_).visibleRows();
}

std::pair<int, int> PlaylistModel::visibleRange() const
{
    const auto [first, end] = PlaylistScroll::visibleRange(scrollPosition_, tracks().size(), visibleRows());
    return {int(first), int(end)};
}

QString PlaylistModel::rowName(const Track& track)
{
    return PlaylistText::displayName(track.artist, track.title, AudioCore::PlaylistSortKey::fileName(track));
}

// Each field on its own: an artist's direction controls must not reorder the title after it.
QString PlaylistModel::shownRowName(const Track& track)
{
    return PlaylistText::displayName(Support::shownOnOneLine(track.artist), Support::shownOnOneLine(track.title),
                                     Support::shownOnOneLine(AudioCore::PlaylistSortKey::fileName(track)));
}

// Paints only the visible range, clipped to the list. index is the row in the full list, and
// position is its offset in the window. With range 10..20 and 15 tracks, rows 10 to 14 are painted
// at positions 0 to 4.
QList<PlaylistModel::Row> PlaylistModel::rows() const
{
    const QList<Track>& shown = tracks();
    const auto [first, end] = visibleRange();
    const std::optional<int> current = currentIndex();
    QList<Row> painted;
    painted.reserve(std::max(end - first, 0));
    for (int i = std::max(first, 0); i < std::min(end, int(shown.size())); ++i) {
        const Track& track = shown.at(i);
        painted.append(Row{
            .index = i,
            .id = track.id,
            .number = PlaylistText::rowNumber(i, shown.size()),
            .name = shownRowName(track),
            .duration = PlaylistText::time(knownSeconds(track.duration)),
            .isCurrent = current == i,
            .isSelected = selection_.contains(track),
            .position = i - first,
        });
    }
    return painted;
}

double PlaylistModel::handleValue() const
{
    return PlaylistScroll::handleValue(scrollPosition_, tracks().size(), visibleRows());
}

bool PlaylistModel::allTracksAreVisible() const
{
    return tracks().size() <= visibleRows();
}

std::optional<QString> PlaylistModel::shadeTrackName() const
{
    const std::optional<int> current = currentIndex();
    const QList<Track>& shown = tracks();
    if (!current || *current < 0 || *current >= shown.size())
        return std::nullopt;
    // Numbered from 1, so current index 0 reads "1. " followed by the unfiltered rowName, not
    // shownRowName.
    return QString::number(*current + 1) + QStringLiteral(". ") + rowName(shown.at(*current));
}

std::optional<double> PlaylistModel::shadeTrackDuration() const
{
    const std::optional<int> current = currentIndex();
    const QList<Track>& shown = tracks();
    if (!current || *current < 0 || *current >= shown.size())
        return std::nullopt;
    return knownSeconds(shown.at(*current).duration);
}

const QSet<int>& PlaylistModel::selectedIndices() const
{
    if (!selectedIndices_)
        selectedIndices_ = selection_.ids.isEmpty() ? QSet<int>() : selection_.indices(tracks());
    return *selectedIndices_;
}

const PlaylistModel::Sums& PlaylistModel::sums() const
{
    // Unknown lengths add nothing. With durations 120, NaN and 60 and row 2 selected, total is 180
    // and selected is 60.
    if (!sums_) {
        Sums sums;
        const QList<Track>& shown = tracks();
        for (const Track& track : shown)
            sums.totalSeconds += knownSeconds(track.duration).value_or(0);
        for (int row : selectedIndices())
            sums.selectedSeconds += knownSeconds(shown.at(row).duration).value_or(0);
        sums_ = sums;
    }
    return *sums_;
}

QString PlaylistModel::runningTimeText() const
{
    const Sums& totals = sums();
    return PlaylistText::runningTime(totals.selectedSeconds, totals.totalSeconds);
}

std::optional<Track> PlaylistModel::fileInfoTrack() const
{
    const QList<Track>& shown = tracks();
    const QSet<int>& selected = selectedIndices();
    // The lowest selected row wins over the current one, so a selection of {4, 2} gives row 2.
    if (!selected.isEmpty())
        return shown.at(*std::min_element(selected.begin(), selected.end()));
    const std::optional<int> current = currentIndex();
    if (current && *current >= 0 && *current < shown.size())
        return shown.at(*current);
    return std::nullopt;
}

QList<SkinKit::PlaylistHTML::Entry> PlaylistModel::htmlEntries() const
{
    QList<SkinKit::PlaylistHTML::Entry> entries;
    const QList<Track>& shown = tracks();
    entries.reserve(shown.size());
    for (const Track& track : shown)
        entries.append({rowName(track), knownSeconds(track.duration)});
    return entries;
}

// Scrolling ---------------------------------------------------------------------------------------------

void PlaylistModel::scroll(qint64 rows)
{
    setScrollPosition(PlaylistScroll::positionScrollingBy(rows, scrollPosition_, tracks().size(), visibleRows()));
}

void PlaylistModel::wheel(double delta)
{
    // Nothing to scroll when every row fits, and a non-finite delta is ignored rather than passed
    // on.
    if (allTracksAreVisible() || !std::isfinite(delta))
        return;
    setScrollPosition(PlaylistScroll::positionForWheelDelta(delta, scrollPosition_, tracks().size()));
}

// Selection ----------------------------------------------------------------------------------------------

template <typename Operation>
void PlaylistModel::editSelection(Operation operation)
{
    // Edits a copy so that setSelection's equality check signals only a real change.
    AudioCore::PlaylistSelection edited = selection_;
    operation(edited, tracks());
    setSelection(std::move(edited));
}

bool PlaylistModel::isSelected(int row) const
{
    const QList<Track>& shown = tracks();
    // Out-of-range rows, negative ones included, read as not selected.
    return row >= 0 && row < shown.size() && selection_.contains(shown.at(row));
}

void PlaylistModel::click(int row)
{
    editSelection([row](AudioCore::PlaylistSelection& s, const QList<Track>& t) { s.click(row, t); });
}

void PlaylistModel::commandClick(int row)
{
    editSelection([row](AudioCore::PlaylistSelection& s, const QList<Track>& t) { s.commandClick(row, t); });
}

void PlaylistModel::shiftClick(int row)
{
    editSelection([row](AudioCore::PlaylistSelection& s, const QList<Track>& t) { s.shiftClick(row, t); });
}

void PlaylistModel::selectAll()
{
    editSelection([](AudioCore::PlaylistSelection& s, const QList<Track>& t) { s.selectAll(t); });
}

void PlaylistModel::selectNone()
{
    editSelection([](AudioCore::PlaylistSelection& s, const QList<Track>&) { s.selectNone(); });
}

void PlaylistModel::invertSelection()
{
    editSelection([](AudioCore::PlaylistSelection& s, const QList<Track>& t) { s.invert(t); });
}

void PlaylistModel::pruneSelectionToShownList()
{
    editSelection([](AudioCore::PlaylistSelection& s, const QList<Track>& t) { s.prune(t); });
}

void PlaylistModel::playRow(int row)
{
    if (remote_) {
        // The row is checked against the snapshot's items, which match remoteTracks_ one for one.
        if (row < 0 || row >= remote_->items.size())
            return;
        // The server's own position of the item, not the row.
        const qint64 index = remote_->items.at(row).index;
        // Server positions that do not fit an int, or are negative, are dropped silently.
        if (index >= 0 && index <= std::numeric_limits<int>::max())
            Q_EMIT remoteRowChosen(int(index));
        return;
    }
    // Nothing plays when the window is not showing the local queue, since its rows would not be
    // the player's.
    if (!hooks_.isLocal() || row < 0 || row >= player_.queue().tracks().size())
        return;
    // Emitted before play, so listeners hear of the choice before the player switches track.
    Q_EMIT localRowWillPlay();
    player_.play(row);
}

} // namespace Tavlen
