// The playlist window's view model. It shows one of two lists: the local player's queue, or a
// Music Assistant player's queue delivered as a RemoteQueueSnapshot (`remote` set). From the list
// shown it derives the painted rows, the running time, the shade line, the scroll handle and the
// HTML playlist entries; it holds the selection, the scroll position, the open bottom-bar menu,
// the scroll-drag flag and the window size in resize steps (stored under "playlistWindowSize").
//
// Its code is split by concern: PlaylistModel.cpp (state, derived values, scrolling, selection,
// playing a row, steps) and PlaylistModelEdits.cpp (queue edits, the remote edit chain, sorting).
//
// Observation: every stored property notifies only when its value really changes. Everything
// derived from the shown list follows tracksChanged(): the player's queue or current track
// changed, the remote snapshot changed (its rows or only its current item), or outputChanged()
// (whether the list is local can change with the selected output or This Mac's feed, which this
// model cannot see).
//
// Paint cost: views read the derived values on every repaint, with up to 100,000 rows. The
// running-time sums and the selected row set are computed once per change of their inputs and
// kept; `rows()` builds the visible rows only. No read walks the whole list.
//
// Remote edits are shown at once and sent one after another: each edit's coroutine first awaits
// the completion of the one before it (remoteEditChain_ holds the newest), then the hook.
//
//   idle ──edit A──▶ A sending ──edit B──▶ A sending, B waiting ──A ends (any outcome)──▶ B sending
//   sending ──refused──▶ snapshot from before the edit restored (same output only), notice
//   sending ──CancelledError──▶ ends silently
//
// Main thread only.
#pragma once

#include "AudioCore/Import/PlaylistSelection.h"
#include "AudioCore/Player/PlayerEventToken.h"
#include "AudioCore/Track.h"
#include "MusicBackendKit/QueueEdit.h"
#include "MusicBackendKit/RemoteQueueSnapshot.h"
#include "PlaylistHooks.h"
#include "SkinKit/Display/PlaylistHTML.h"
#include "SkinKit/Layout/PlaylistLayout.h"
#include "Support/Completion.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>

#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace AudioCore {
class Player;
}
namespace Support {
class Defaults;
}

namespace Tavlen {

class PlaylistModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<MusicBackendKit::RemoteQueueSnapshot> remote READ remote WRITE setRemote NOTIFY
                   remoteChanged)
    Q_PROPERTY(AudioCore::PlaylistSelection selection READ selection WRITE setSelection NOTIFY selectionChanged)
    Q_PROPERTY(double scrollPosition READ scrollPosition WRITE setScrollPosition NOTIFY scrollPositionChanged)
    Q_PROPERTY(std::optional<SkinKit::PlaylistLayout::Menu> openMenu READ openMenu WRITE setOpenMenu NOTIFY
                   openMenuChanged)
    Q_PROPERTY(bool isDraggingScroll READ isDraggingScroll WRITE setDraggingScroll NOTIFY isDraggingScrollChanged)

public:
    // The defaults key of the window size in steps: a list of two integers [width, height].
    static QString stepsPreferenceKey() { return QStringLiteral("playlistWindowSize"); }
    // Stored and set steps are limited to this many each way: at scale 2 the window stays below
    // the 32,767 pixels an X11 window can have.
    static constexpr qint64 maxSteps = 560;

    // One painted row.
    struct Row {
        int index = 0;       // in the shown list
        QUuid id;            // the track's id
        QString number;      // "  7. ", padded with no-break spaces to the list's digit count
        QString name;        // "artist - title", the title, or the file name, each shown on one
                             // line and isolated (Support::shownOnOneLine)
        QString duration;    // "m:ss"; empty for an unknown length
        bool isCurrent = false;
        bool isSelected = false;
        int position = 0;    // among the painted rows, 0 at the top

        friend bool operator==(const Row&, const Row&) = default;
    };

    // Reads the window size from `defaults` once. Both must outlive the model.
    PlaylistModel(AudioCore::Player& player, Support::Defaults& defaults, QObject* parent = nullptr);
    ~PlaylistModel() override;

    // Replaces the three hooks; an empty member gets the default (isLocal and isPlayingLocalQueue
    // answer true, onEditRemote completes at once).
    void setHooks(PlaylistHooks hooks);
    const PlaylistHooks& hooks() const { return hooks_; }
    // The selected output or This Mac's feed may have changed: the list shown may differ.
    void outputChanged();

    // Stored, observable -------------------------------------------------------------------------
    const std::optional<MusicBackendKit::RemoteQueueSnapshot>& remote() const { return remote_; }
    // Rebuilds the remote rows (row ids kept per item id, selection pruned).
    void setRemote(std::optional<MusicBackendKit::RemoteQueueSnapshot> remote);
    const AudioCore::PlaylistSelection& selection() const { return selection_; }
    void setSelection(AudioCore::PlaylistSelection selection);
    double scrollPosition() const { return scrollPosition_; }
    // Percent, 0 (top) … 100 (bottom).
    void setScrollPosition(double position);
    std::optional<SkinKit::PlaylistLayout::Menu> openMenu() const { return openMenu_; }
    void setOpenMenu(std::optional<SkinKit::PlaylistLayout::Menu> menu);
    bool isDraggingScroll() const { return isDraggingScroll_; }
    void setDraggingScroll(bool dragging);
    SkinKit::PlaylistLayout::Steps steps() const { return steps_; }
    // Limited to maxSteps each way; an unchanged value writes nothing, a new one is stored.
    void setSteps(SkinKit::PlaylistLayout::Steps steps);

    // Derived -------------------------------------------------------------------------------------
    // The remote rows, else the local queue when isLocal(), else nothing.
    const QList<AudioCore::Track>& tracks() const;
    // Within tracks(), or none.
    std::optional<int> currentIndex() const;
    qint64 visibleRows() const;
    // The rows that fit, [first, end).
    std::pair<int, int> visibleRange() const;
    QList<Row> rows() const;
    double handleValue() const;
    bool allTracksAreVisible() const;
    std::optional<QString> shadeTrackName() const;
    std::optional<double> shadeTrackDuration() const;
    QString runningTimeText() const;
    std::optional<AudioCore::Track> fileInfoTrack() const;
    QList<SkinKit::PlaylistHTML::Entry> htmlEntries() const;
    // The rows whose tracks are selected.
    const QSet<int>& selectedIndices() const;

    // Scrolling -----------------------------------------------------------------------------------
    void scroll(qint64 rows);
    // Skin pixels, positive towards the end of the list.
    void wheel(double delta);

    // Selection; a row outside the list changes nothing -----------------------------------------------
    bool isSelected(int row) const;
    void click(int row);
    void commandClick(int row);
    void shiftClick(int row);
    void selectAll();
    void selectNone();
    void invertSelection();

    void playRow(int row);

    // Queue edits (PlaylistModelEdits.cpp) -------------------------------------------------------------
    void removeSelected();
    void crop();
    void removeAll();
    void dragSelected(int rows);

    // Sorting the local queue; refused for a remote queue (PlaylistModelEdits.cpp) ----------------------
    void sortByTitle();
    void sortByFileName();
    void sortByPath();
    void reverseList();
    void randomizeList();

Q_SIGNALS:
    void remoteChanged();
    void selectionChanged();
    void scrollPositionChanged();
    void openMenuChanged();
    void isDraggingScrollChanged();
    void stepsChanged();
    // Anything derived from the shown list may have changed.
    void tracksChanged();
    // Before a row of the local queue plays.
    void localRowWillPlay();
    // A row of a server's queue to play, by the server's position of the item.
    void remoteRowChosen(int index);
    // A local-only action was asked for on a server's queue.
    void remoteActionRefused();
    // A text to show as a notice.
    void noticeRaised(const QString& text);

private:
    struct Sums {
        double totalSeconds = 0;
        double selectedSeconds = 0;
    };

    static SkinKit::PlaylistLayout::Steps readSteps(const Support::Defaults& defaults);
    static PlaylistHooks completed(PlaylistHooks hooks);
    static QString rowName(const AudioCore::Track& track);
    static QString shownRowName(const AudioCore::Track& track);
    // True when the remote rows differ from before.
    bool rebuildRemoteTracks();
    void shownListChanged();
    void selectionInputsChanged();
    const Sums& sums() const;
    // Applies a selection operation to a copy, then assigns it (one notice per call).
    template <typename Operation>
    void editSelection(Operation operation);
    void pruneSelectionToShownList();
    void sendRemote(const MusicBackendKit::QueueEdit& edit);
    void sortLocal(const std::function<QString(const AudioCore::Track&)>& key);
    void rollBack(const MusicBackendKit::RemoteQueueSnapshot& previous, const std::exception_ptr& failure);
    static QCoro::Task<void> runRemoteEdit(QPointer<PlaylistModel> model, MusicBackendKit::QueueEdit edit,
                                           MusicBackendKit::RemoteQueueSnapshot previous,
                                           std::optional<Support::Completion<void>> prior,
                                           Support::Completion<void> done);

    AudioCore::Player& player_;
    Support::Defaults& defaults_;
    AudioCore::PlayerEventToken playerEvents_;
    PlaylistHooks hooks_;
    std::optional<Support::Completion<void>> remoteEditChain_;
    std::optional<MusicBackendKit::RemoteQueueSnapshot> remote_;
    QList<AudioCore::Track> remoteTracks_;
    QHash<QString, QUuid> remoteIDs_;
    AudioCore::PlaylistSelection selection_;
    double scrollPosition_ = 0;
    std::optional<SkinKit::PlaylistLayout::Menu> openMenu_;
    bool isDraggingScroll_ = false;
    SkinKit::PlaylistLayout::Steps steps_;

    // Kept until the shown list or the selection changes.
    mutable std::optional<QSet<int>> selectedIndices_;
    mutable std::optional<Sums> sums_;
};

} // namespace Tavlen
