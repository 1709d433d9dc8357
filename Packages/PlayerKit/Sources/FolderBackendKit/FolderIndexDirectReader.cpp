/*
 * Reads the cache file's JSON text in one pass with a cursor and builds the FolderIndex directly.
 * The moment anything falls outside the forms it knows, it throws Declined, and read turns that
 * into an empty result. Reader::document walks the top-level object and hands each array element
 * to the reader for its kind: artist, album, track or skipped file. Those readers call mediaID,
 * artwork and string for nested values, and each one checks the set of keys it saw against its
 * required ones. Two pieces of state last across the whole pass: the table of shared texts, and
 * the running sum of the albums' track counts, which sizes the track list.
 */
#include "FolderBackendKit/FolderIndexDirectReader.h"

#include "Support/CheckedNumbers.h"
#include "Support/JSONDirectCursor.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cstring>

namespace FolderBackendKit {

// Named apart: a unity build puts this file in one translation unit with its neighbours.
namespace directReading {
namespace {

using MusicBackendKit::ArtworkRef;
using MusicBackendKit::LibraryAlbum;
using MusicBackendKit::LibraryArtist;
using MusicBackendKit::LibraryTrack;
using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;
using Support::JSONDirectCursor;
using Declined = JSONDirectCursor::Declined;

// Every key the file's objects have; any other key is left to Qt's reader.
enum class Key {
    album,
    albumID,
    albumName,
    albums,
    artistID,
    artistName,
    artists,
    artwork,
    bitrate,
    builtAt,
    channels,
    discNumber,
    duration,
    fileSize,
    id,
    kind,
    library,
    modified,
    name,
    rawValue,
    reason,
    relativePath,
    root,
    sampleRate,
    skipped,
    sortName,
    title,
    trackCount,
    trackNumber,
    tracks,
    version,
    year,
};

// A key's spelling with its length beside it, so keyOf can sort names by length without measuring
// them; each size must equal its text's length, or that name is never matched.
struct KeyName {
    const char* text;
    qsizetype size;
    Key key;
};

// The longest name has 12 characters (relativePath), which is why keyOf's table has 13 slots; a
// longer key would need a larger table.
constexpr KeyName keyNames[] = {
    {"album", 5, Key::album},
    {"albumID", 7, Key::albumID},
    {"albumName", 9, Key::albumName},
    {"albums", 6, Key::albums},
    {"artistID", 8, Key::artistID},
    {"artistName", 10, Key::artistName},
    {"artists", 7, Key::artists},
    {"artwork", 7, Key::artwork},
    {"bitrate", 7, Key::bitrate},
    {"builtAt", 7, Key::builtAt},
    {"channels", 8, Key::channels},
    {"discNumber", 10, Key::discNumber},
    {"duration", 8, Key::duration},
    {"fileSize", 8, Key::fileSize},
    {"id", 2, Key::id},
    {"kind", 4, Key::kind},
    {"library", 7, Key::library},
    {"modified", 8, Key::modified},
    {"name", 4, Key::name},
    {"rawValue", 8, Key::rawValue},
    {"reason", 6, Key::reason},
    {"relativePath", 12, Key::relativePath},
    {"root", 4, Key::root},
    {"sampleRate", 10, Key::sampleRate},
    {"skipped", 7, Key::skipped},
    {"sortName", 8, Key::sortName},
    {"title", 5, Key::title},
    {"trackCount", 10, Key::trackCount},
    {"trackNumber", 11, Key::trackNumber},
    {"tracks", 6, Key::tracks},
    {"version", 7, Key::version},
    {"year", 4, Key::year},
};

// One of the file's keys, written plainly (no escapes); compared only with the names of its
// length.
int keyOf(QByteArrayView text)
{
    // Built on the first call: slot n lists the names of n characters, so a 6-byte key is compared
    // only with albums, reason and tracks.
    static const std::array<QList<const KeyName*>, 13> byLength = [] {
        std::array<QList<const KeyName*>, 13> table;
        for (const KeyName& name : keyNames)
            table[size_t(name.size)].append(&name);
        return table;
    }();
    // The size check keeps the lookup inside the table; a key of 13 or more bytes is declined like
    // any unmatched one.
    if (text.size() < qsizetype(byLength.size())) {
        for (const KeyName* name : byLength[size_t(text.size())])
            if (name->text[0] == text.front() && std::memcmp(name->text, text.data(), size_t(text.size())) == 0)
                return int(name->key);
    }
    throw Declined{};
}

using Support::hasKeys;
using Support::JSONKeySet;
using Support::keyBit;

// Whether a text is shared with the records that hold the same one (see the header).
enum class Sharing { own, shared };

// The most tracks the albums' counts may add up to: a file holding that many would take 100 TiB.
constexpr qint64 maxAlbumTracks = qint64(1) << 40;

// Lives for one read and holds the cursor over the whole text; each private reading method
// consumes one JSON value at the cursor and returns it built, or throws Declined.
class Reader {
public:
    explicit Reader(QByteArrayView utf8) : cursor_(utf8) {}

    // Reads the top-level object and then requires that nothing but whitespace follows it. The
    // locals start at defaults only so that members can arrive in any order.
    FolderIndex document()
    {
        qint64 version = 0;
        QString root;
        FolderDate builtAt = 0;
        QList<LibraryArtist> artists;
        QList<LibraryAlbum> albums;
        QList<FolderTrack> tracks;
        QList<FolderSkippedFile> skipped;
        // Whitespace is allowed before the object as well as after it.
        cursor_.skipSpace();
        const JSONKeySet keys = cursor_.members(keyOf, [&](int name) {
            switch (Key(name)) {
            case Key::version: version = integer(); break;
            case Key::root: root = cursor_.string(); break;
            // builtAt, like modified, is read as any number, fractions allowed, unlike the fields
            // read through integer().
            case Key::builtAt: builtAt = cursor_.number(); break;
            case Key::artists: cursor_.elements([&] { artists.append(artist()); }); break;
            case Key::albums: cursor_.elements([&] { albums.append(album()); }); break;
            case Key::tracks:
                // Room for every track at once: the writer puts the albums, whose track counts
                // add up to the number of tracks, before them. A count beyond what the rest of
                // the text could hold (no track takes fewer than 100 bytes) is not believed.
                tracks.reserve(qsizetype(std::min<qint64>(albumTracks_, cursor_.rest().size() / 100)));
                // Example: albums counting 5,000 tracks with 200,000 bytes left reserve min(5,000,
                // 2,000) = 2,000 slots. If the albums came after the tracks, the sum would still
                // be 0 here and nothing would be reserved, which costs only regrowth.
                cursor_.elements([&] { tracks.append(track()); });
                break;
            case Key::skipped: cursor_.elements([&] { skipped.append(skippedFile()); }); break;
            // keyOf knows the keys of every object in the file, so a key that belongs to a
            // different object reaches this default and is declined.
            default: throw Declined{};
            }
        });
        // All seven members are required; a single missing one sends the text back to Qt's reader.
        if (!hasKeys(keys, keyBit(Key::version) | keyBit(Key::root) | keyBit(Key::builtAt) | keyBit(Key::artists)
                           | keyBit(Key::albums) | keyBit(Key::tracks) | keyBit(Key::skipped)))
            throw Declined{};
        cursor_.skipSpace();
        if (!cursor_.atEnd())
            throw Declined{};
        return FolderIndex(version, std::move(root), builtAt, std::move(artists), std::move(albums),
                           std::move(tracks), std::move(skipped));
    }

private:
    // Requires id and name; sortName and artwork stay absent when missing. Every text here goes
    // through the shared table.
    LibraryArtist artist()
    {
        LibraryArtist artist;
        const JSONKeySet keys = cursor_.members(keyOf, [&](int name) {
            switch (Key(name)) {
            case Key::id: artist.id = mediaID(Sharing::shared); break;
            case Key::name: artist.name = string(Sharing::shared); break;
            case Key::sortName: artist.sortName = string(Sharing::shared); break;
            case Key::artwork: artist.artwork = artwork(); break;
            default: throw Declined{};
            }
        });
        if (!hasKeys(keys, keyBit(Key::id) | keyBit(Key::name)))
            throw Declined{};
        return artist;
    }

    // Requires id and title; every other member stays absent when missing.
    LibraryAlbum album()
    {
        LibraryAlbum album;
        const JSONKeySet keys = cursor_.members(keyOf, [&](int name) {
            switch (Key(name)) {
            case Key::id: album.id = mediaID(Sharing::shared); break;
            case Key::title: album.title = string(Sharing::shared); break;
            case Key::artistID: album.artistID = mediaID(Sharing::shared); break;
            case Key::artistName: album.artistName = string(Sharing::shared); break;
            case Key::year: album.year = integer(); break;
            case Key::trackCount:
                album.trackCount = integer();
                // Only positive counts add to the running sum; a zero or negative count is kept on
                // the album but reserves nothing.
                if (*album.trackCount > 0)
                    albumTracks_ = trackCountSoFar(*album.trackCount);
                break;
            case Key::artwork: album.artwork = artwork(); break;
            default: throw Declined{};
            }
        });
        if (!hasKeys(keys, keyBit(Key::id) | keyBit(Key::title)))
            throw Declined{};
        return album;
    }

    // Requires library, relativePath, fileSize and modified; album is optional and shared.
    FolderTrack track()
    {
        FolderTrack track;
        const JSONKeySet keys = cursor_.members(keyOf, [&](int name) {
            switch (Key(name)) {
            case Key::library: track.library = libraryTrack(); break;
            case Key::relativePath: track.relativePath = cursor_.string(); break;
            case Key::fileSize: track.fileSize = integer(); break;
            case Key::modified: track.modified = cursor_.number(); break;
            case Key::album: track.album = string(Sharing::shared); break;
            default: throw Declined{};
            }
        });
        if (!hasKeys(keys, keyBit(Key::library) | keyBit(Key::relativePath) | keyBit(Key::fileSize) | keyBit(Key::modified)))
            throw Declined{};
        // This check runs after all members are read, since the path and the library object may
        // come in either order. Assigning the id's string makes the path share its data through
        // Qt's implicit sharing instead of holding an equal second copy; the value does not
        // change.
        if (track.relativePath == track.library.id.rawValue)
            track.relativePath = track.library.id.rawValue;
        return track;
    }

    // The id and title bypass the shared table, so each track owns them; the artist and album
    // fields go through it. Requires id, title and artistName.
    LibraryTrack libraryTrack()
    {
        LibraryTrack track;
        const JSONKeySet keys = cursor_.members(keyOf, [&](int name) {
            switch (Key(name)) {
            case Key::id: track.id = mediaID(Sharing::own); break;
            case Key::title: track.title = cursor_.string(); break;
            case Key::artistID: track.artistID = mediaID(Sharing::shared); break;
            case Key::artistName: track.artistName = string(Sharing::shared); break;
            case Key::albumID: track.albumID = mediaID(Sharing::shared); break;
            case Key::albumName: track.albumName = string(Sharing::shared); break;
            case Key::trackNumber: track.trackNumber = integer(); break;
            case Key::discNumber: track.discNumber = integer(); break;
            case Key::duration: track.duration = cursor_.number(); break;
            case Key::bitrate: track.bitrate = integer(); break;
            case Key::sampleRate: track.sampleRate = cursor_.number(); break;
            case Key::channels: track.channels = integer(); break;
            case Key::artwork: track.artwork = artwork(); break;
            default: throw Declined{};
            }
        });
        if (!hasKeys(keys, keyBit(Key::id) | keyBit(Key::title) | keyBit(Key::artistName)))
            throw Declined{};
        return track;
    }

    FolderSkippedFile skippedFile()
    {
        FolderSkippedFile file;
        const JSONKeySet keys = cursor_.members(keyOf, [&](int name) {
            switch (Key(name)) {
            case Key::relativePath: file.relativePath = cursor_.string(); break;
            case Key::reason: file.reason = string(Sharing::shared); break;
            case Key::fileSize: file.fileSize = integer(); break;
            case Key::modified: file.modified = cursor_.number(); break;
            default: throw Declined{};
            }
        });
        if (!hasKeys(keys, keyBit(Key::relativePath) | keyBit(Key::reason)))
            throw Declined{};
        return file;
    }

    // Both members are required, and that check is what makes *kind defined below; sharing decides
    // only how rawValue is made.
    MediaID mediaID(Sharing sharing)
    {
        std::optional<MediaKind> kind;
        QString rawValue;
        const JSONKeySet keys = cursor_.members(keyOf, [&](int name) {
            switch (Key(name)) {
            case Key::kind: kind = mediaKind(); break;
            case Key::rawValue: rawValue = string(sharing); break;
            default: throw Declined{};
            }
        });
        if (!hasKeys(keys, keyBit(Key::kind) | keyBit(Key::rawValue)))
            throw Declined{};
        return MediaID(*kind, std::move(rawValue));
    }

    // A kind word written plainly; any other text is left to Qt's reader.
    MediaKind mediaKind()
    {
        // Each kind's raw value as UTF-8 bytes, built on first use from MediaKind::allCases.
        static const QList<std::pair<QByteArray, MediaKind>> words = [] {
            QList<std::pair<QByteArray, MediaKind>> all;
            for (const MediaKind kind : MediaKind::allCases())
                all.append({kind.rawValue().toUtf8(), kind});
            return all;
        }();
        // When plainString gives nothing, no word can match and the value is declined.
        const std::optional<QByteArrayView> word = cursor_.plainString();
        for (const auto& [text, kind] : words)
            if (word && *word == text)
                return kind;
        throw Declined{};
    }

    // An artwork reference is read as nothing more than its shared string.
    ArtworkRef artwork() { return ArtworkRef(string(Sharing::shared)); }

    // A string's text. A shared text written without escapes is made once: later ones with the
    // same bytes take the same string.
    QString string(Sharing sharing)
    {
        // Texts a record owns are decoded afresh every time.
        if (sharing == Sharing::own)
            return cursor_.string();
        // A text with escapes cannot be looked up by its raw bytes, so it is decoded on its own
        // and not shared.
        const std::optional<QByteArrayView> plain = cursor_.plainString();
        if (!plain)
            return cursor_.string();
        // Example: two albums whose artistName bytes are the same decode the text once, and the
        // second lookup returns the first QString, sharing its data.
        const auto known = shared_.constFind(*plain);
        if (known != shared_.cend())
            return *known;
        return *shared_.insert(*plain, JSONDirectCursor::decoded(*plain));
    }

    // The albums' track counts with `count` added. Counts that add up past maxAlbumTracks (or
    // past qint64) come from no folder: such a file is left to Qt's reader, which decides.
    qint64 trackCountSoFar(qint64 count) const
    {
        // checkedSum gives nothing on qint64 overflow. Example: with 2^40 − 10 already counted, an
        // album of 20 tracks pushes the sum past maxAlbumTracks, and the whole read is declined.
        const std::optional<qint64> sum = Support::checkedSum(albumTracks_, count);
        if (!sum || *sum > maxAlbumTracks)
            throw Declined{};
        return *sum;
    }

    // A whole number that fits qint64, as the file's integers must be.
    qint64 integer()
    {
        // For example, 3.5 and 1e19 (beyond qint64's roughly 9.2e18) both yield nothing here.
        const std::optional<qint64> whole = Support::exactInt<qint64>(cursor_.number());
        if (!whole)
            throw Declined{};
        return *whole;
    }

    JSONDirectCursor cursor_;
    // Decoded shared texts, keyed by their raw bytes. The keys are views, not copies, so the bytes
    // they view must stay valid for the Reader's lifetime.
    QHash<QByteArrayView, QString> shared_;
    qint64 albumTracks_ = 0; // the albums' track counts so far, added up
};

} // namespace
} // namespace directReading

// Runs one Reader over the text and turns Declined from any depth into nullopt, which tells the
// caller to use Qt's reader. Only Declined is caught; any other exception passes through.
std::optional<FolderIndex> FolderIndexDirectReader::read(QByteArrayView utf8)
{
    try {
        return directReading::Reader(utf8).document();
    } catch (const Support::JSONDirectCursor::Declined&) {
        return std::nullopt;
    }
}

} // namespace FolderBackendKit
