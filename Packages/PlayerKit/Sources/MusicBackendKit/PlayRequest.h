// What to play and how it treats the output's queue, built from what the user picked in a
// library list, so that every list behaves alike.
#pragma once

#include "MusicBackendKit/LibraryTrack.h"
#include "MusicBackendKit/MediaID.h"
#include "MusicBackendKit/PlayMode.h"
#include "Support/HashCombine.h"

#include <QList>
#include <QSet>

#include <optional>

namespace MusicBackendKit {

struct PlayRequest {
    QList<MediaID> items;  // in play order: one album id, or track ids
    PlayMode mode;

    // The whole album, replacing the queue from its start.
    static PlayRequest play(const MediaID& album);
    // The whole album, appended.
    static PlayRequest append(const MediaID& album);

    // The selected rows of `list` (in list order, as often as they are listed) replacing the
    // queue. One selected row in an album view (`album` present; its value is not read) plays
    // the whole list from that row's first position. Nothing when no listed row is selected.
    static std::optional<PlayRequest> play(const QSet<MediaID>& selection,
                                           const QList<LibraryTrack>& list,
                                           const std::optional<MediaID>& album);
    // The selected rows of `list` in list order, appended. Nothing when none is selected.
    static std::optional<PlayRequest> append(const QSet<MediaID>& selection,
                                             const QList<LibraryTrack>& list);

    friend bool operator==(const PlayRequest&, const PlayRequest&) = default;
    friend size_t qHash(const PlayRequest& r, size_t seed = 0)
    {
        return Support::hashFields(seed, r.items, r.mode);
    }
};

} // namespace MusicBackendKit
