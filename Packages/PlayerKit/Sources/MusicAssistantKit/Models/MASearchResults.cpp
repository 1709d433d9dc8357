/*
 * Reads, writes and hashes a search reply made of four typed lists. fromJSON reads each list
 * through the element type's own reading and substitutes an empty list for an absent one. The
 * struct therefore never holds an absent list, and write can emit all four with field.
 */
#include "MusicAssistantKit/Models/MASearchResults.h"

#include "MusicAssistantKit/MAObjectReader.h"
#include "MusicAssistantKit/MAObjectWriter.h"
#include "Support/HashCombine.h"

namespace MusicAssistantKit {

MASearchResults MASearchResults::fromJSON(const MAJSON& json, const MADecodePath& path)
{
    const MAObjectReader reader(json, path);
    MASearchResults results;
    results.artists = reader.optional<QList<MAArtist>>(u"artists").value_or(QList<MAArtist>());
    results.albums = reader.optional<QList<MAAlbum>>(u"albums").value_or(QList<MAAlbum>());
    results.tracks = reader.optional<QList<MATrack>>(u"tracks").value_or(QList<MATrack>());
    results.playlists
        = reader.optional<QList<MAPlaylist>>(u"playlists").value_or(QList<MAPlaylist>());
    return results;
}

void MASearchResults::write(QString& out) const
{
    MAObjectWriter writer(out);
    writer.field(u"artists", artists);
    writer.field(u"albums", albums);
    writer.field(u"tracks", tracks);
    writer.field(u"playlists", playlists);
    writer.finish();
}

size_t qHash(const MASearchResults& value, size_t seed)
{
    // Hashes the four lists that operator== compares.
    return Support::hashFields(seed, value.artists, value.albums, value.tracks, value.playlists);
}

} // namespace MusicAssistantKit
