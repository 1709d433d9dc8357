// One entry of an output's play queue kept by a source.
#pragma once

#include "MusicBackendKit/MediaID.h"
#include "Support/HashCombine.h"

#include <QString>

#include <optional>

namespace MusicBackendKit {

struct RemoteQueueItem {
    QString id;                      // the entry's id in its queue (not the library item's)
    qint64 index = 0;                // position in the output's whole queue
    QString title;
    std::optional<QString> artist;
    std::optional<QString> album;
    std::optional<double> duration;  // seconds
    std::optional<MediaID> item;     // the library item behind the entry, when known
    bool isAvailable = false;        // the source can play this entry

    RemoteQueueItem() = default;
    RemoteQueueItem(QString id, qint64 index, QString title, std::optional<QString> artist,
                    std::optional<QString> album, std::optional<double> duration,
                    std::optional<MediaID> item, bool isAvailable)
        : id(std::move(id)), index(index), title(std::move(title)), artist(std::move(artist)),
          album(std::move(album)), duration(duration), item(std::move(item)),
          isAvailable(isAvailable)
    {
    }

    friend bool operator==(const RemoteQueueItem&, const RemoteQueueItem&) = default;
    friend size_t qHash(const RemoteQueueItem& i, size_t seed = 0)
    {
        return Support::hashFields(seed, i.id, i.index, i.title, i.artist, i.album, i.duration,
                                   i.item, i.isAvailable);
    }
};

} // namespace MusicBackendKit
