// The reply of a search: one list per kind. A missing or null list reads as an empty one, but a
// present list must read completely; lists of other kinds ("radio") are ignored.
#pragma once

#include "MusicAssistantKit/Models/MAAlbum.h"
#include "MusicAssistantKit/Models/MAArtist.h"
#include "MusicAssistantKit/Models/MAPlaylist.h"
#include "MusicAssistantKit/Models/MATrack.h"

#include <QList>
#include <QString>

namespace MusicAssistantKit {

class MAJSON;
class MADecodePath;

struct MASearchResults {
    QList<MAArtist> artists;
    QList<MAAlbum> albums;
    QList<MATrack> tracks;
    QList<MAPlaylist> playlists;

    // Throws MADecodeError; reads the lists in declaration order, the first failure wins.
    static MASearchResults fromJSON(const MAJSON& json, const MADecodePath& path);
    // Always writes all four lists, empty ones as [].
    void write(QString& out) const;

    friend bool operator==(const MASearchResults&, const MASearchResults&) = default;
};

size_t qHash(const MASearchResults& value, size_t seed = 0);

} // namespace MusicAssistantKit
