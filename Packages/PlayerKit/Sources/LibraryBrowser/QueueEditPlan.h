// Planners for edits of a server queue from the playlist window's selected rows, and the
// snapshot as it will look once the server has carried an edit out (shown at once, restored if
// the server refuses). Row indices outside the loaded items are ignored; the playing item is
// never removed.
#pragma once

#include "MusicBackendKit/QueueEdit.h"
#include "MusicBackendKit/RemoteQueueItem.h"
#include "MusicBackendKit/RemoteQueueSnapshot.h"
#include "Support/HashCombine.h"

#include <QList>
#include <QSet>
#include <QString>

namespace LibraryBrowser {

struct QueueEditPlan {
    struct Removal {
        QList<MusicBackendKit::RemoteQueueItem> items; // ascending row order
        bool skippedCurrent = false;                   // the playing row was asked for and left out

        friend bool operator==(const Removal&, const Removal&) = default;
        friend size_t qHash(const Removal& r, size_t seed = 0)
        {
            return Support::hashFields(seed, r.items, r.skippedCurrent);
        }
    };

    struct Move {
        enum class Kind { none, refusedMultiple, move };

        Kind kind = Kind::none;
        QString itemID; // move
        qint64 shift = 0; // move

        static Move none() { return {Kind::none, {}, 0}; }
        static Move refusedMultiple() { return {Kind::refusedMultiple, {}, 0}; }
        static Move move(QString itemID, qint64 shift) { return {Kind::move, std::move(itemID), shift}; }

        friend bool operator==(const Move&, const Move&) = default;
        friend size_t qHash(const Move& m, size_t seed = 0)
        {
            return Support::hashFields(seed, static_cast<int>(m.kind), m.itemID, m.shift);
        }
    };

    static Removal remove(const QSet<qint64>& selected, const MusicBackendKit::RemoteQueueSnapshot& snapshot);
    // Removes every loaded row that is not selected (the playing one stays).
    static Removal crop(const QSet<qint64>& selected, const MusicBackendKit::RemoteQueueSnapshot& snapshot);
    static Move move(const QSet<qint64>& selected, qint64 offset, const MusicBackendKit::RemoteQueueSnapshot& snapshot);
    static MusicBackendKit::RemoteQueueSnapshot apply(const MusicBackendKit::QueueEdit& edit,
                                                      const MusicBackendKit::RemoteQueueSnapshot& snapshot);
};

} // namespace LibraryBrowser
