// What travels when library items are dragged: their ids in drag order, as the JSON object
// {"ids":[{"kind":"track","rawValue":"…"}, …]} under the application's own MIME type. Identities
// only: no titles, no files. A dropped payload may come from any program, so reading is all or
// nothing.
#pragma once

#include "MusicBackendKit/MediaID.h"
#include "Support/HashCombine.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class QMimeData;

namespace MusicBackendKit {

struct MediaIDTransfer {
    QList<MediaID> ids;  // in the order of the dragged items; may be empty

    // "application/x-co.quorbel.tavlen.media-id".
    static QString mimeType();

    QByteArray toJson() const;
    // Nothing unless the bytes are an object whose "ids" is an array of valid ids.
    static std::optional<MediaIDTransfer> fromJson(const QByteArray& bytes);

    // Puts the JSON under mimeType(); other formats of the data are left alone.
    void writeTo(QMimeData& data) const;
    // Nothing when the data has no payload of mimeType() or it does not read.
    static std::optional<MediaIDTransfer> readFrom(const QMimeData& data);

    friend bool operator==(const MediaIDTransfer&, const MediaIDTransfer&) = default;
    friend size_t qHash(const MediaIDTransfer& t, size_t seed = 0)
    {
        return Support::hashFields(seed, t.ids.size(), t.ids);
    }
};

} // namespace MusicBackendKit
