#include "FolderBackendKit/FolderIndexDirectReader.h"

#include "Support/CheckedNumbers.h"
#include "Support/JSONLexing.h"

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
using namespace Support::JSONLexing;

// Thrown when the text holds something this reader leaves to Qt's.
struct Declined {};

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

struct KeyName {
    const char* text;
    qsizetype size;
    Key key;
};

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

// The set of keys an object has shown so far.
using KeySet = quint64;

constexpr KeySet bit(Key key)
{
    return KeySet(1) << int(key);
}

constexpr bool has(KeySet keys, KeySet wanted)
{
    return (keys & wanted) == wanted;
}

// Whether a text is shared with the records that hold the same one (see the header).
enum class Sharing { own, shared };

class Reader {
public:
    Reader(const unsigned char* begin, const unsigned char* end) : at_(begin), end_(end) {}

    FolderIndex document()
    {
        qint64 version = 0;
        QString root;
        FolderDate builtAt = 0;
        QList<LibraryArtist> artists;
        QList<LibraryAlbum> albums;
        QList<FolderTrack> tracks;
        QList<FolderSkippedFile> skipped;
        skipSpace();
        const KeySet keys = members([&](Key name) {
            switch (name) {
            case Key::version: version = integer(); break;
            case Key::root: root = string(Sharing::own); break;
            case Key::builtAt: builtAt = number(); break;
            case Key::artists: list(artists, [this] { return artist(); }); break;
            case Key::albums: list(albums, [this] { return album(); }); break;
            case Key::tracks:
                // Room for every track at once: the writer puts the albums, whose track counts
                // add up to the number of tracks, before them. A count beyond what the rest of
                // the text could hold (no track takes fewer than 100 bytes) is not believed.
                tracks.reserve(qsizetype(std::min<qint64>(albumTracks_, (end_ - at_) / 100)));
                list(tracks, [this] { return track(); });
                break;
            case Key::skipped: list(skipped, [this] { return skippedFile(); }); break;
            default: throw Declined{};
            }
        });
        if (!has(keys, bit(Key::version) | bit(Key::root) | bit(Key::builtAt) | bit(Key::artists)
                           | bit(Key::albums) | bit(Key::tracks) | bit(Key::skipped)))
            throw Declined{};
        skipSpace();
        if (at_ != end_)
            throw Declined{};
        return FolderIndex(version, std::move(root), builtAt, std::move(artists), std::move(albums),
                           std::move(tracks), std::move(skipped));
    }

private:
    unsigned char peek() const
    {
        if (at_ == end_)
            throw Declined{};
        return *at_;
    }

    void expect(char unit)
    {
        if (peek() != static_cast<unsigned char>(unit))
            throw Declined{};
        ++at_;
    }

    void skipSpace()
    {
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t'))
            ++at_;
    }

    // An object's members: `member` reads the value of each, which stands next in the text.
    // Returns the keys seen; a key seen twice is declined (Qt's reader picks among repeats).
    template <typename Member>
    KeySet members(Member&& member)
    {
        expect('{');
        KeySet seen = 0;
        skipSpace();
        if (peek() == '}') {
            ++at_;
            return seen;
        }
        for (;;) {
            skipSpace();
            const Key name = key();
            if (seen & bit(name))
                throw Declined{};
            seen |= bit(name);
            skipSpace();
            expect(':');
            skipSpace();
            member(name);
            skipSpace();
            const unsigned char next = peek();
            ++at_;
            if (next == '}')
                return seen;
            if (next != ',')
                throw Declined{};
        }
    }

    // One of the file's keys, written plainly (no escapes).
    Key key()
    {
        expect('"');
        const unsigned char* start = at_;
        while (peek() != '"')
            ++at_;
        const qsizetype size = at_ - start;
        ++at_;
        if (size < qsizetype(keysByLength().size())) {
            for (const KeyName* name : keysByLength()[size_t(size)])
                if (name->text[0] == char(*start) && std::memcmp(name->text, start, size_t(size)) == 0)
                    return name->key;
        }
        throw Declined{};
    }

    // The key names by length: a key is compared only with the names of its length.
    static const std::array<QList<const KeyName*>, 13>& keysByLength()
    {
        static const std::array<QList<const KeyName*>, 13> table = [] {
            std::array<QList<const KeyName*>, 13> byLength;
            for (const KeyName& name : keyNames)
                byLength[size_t(name.size)].append(&name);
            return byLength;
        }();
        return table;
    }

    // An array of objects, each read by `element`.
    template <typename T, typename Element>
    void list(QList<T>& list, Element&& element)
    {
        expect('[');
        skipSpace();
        if (peek() == ']') {
            ++at_;
            return;
        }
        for (;;) {
            skipSpace();
            list.append(element());
            skipSpace();
            const unsigned char next = peek();
            ++at_;
            if (next == ']')
                return;
            if (next != ',')
                throw Declined{};
        }
    }

    LibraryArtist artist()
    {
        LibraryArtist artist;
        const KeySet keys = members([&](Key name) {
            switch (name) {
            case Key::id: artist.id = mediaID(Sharing::shared); break;
            case Key::name: artist.name = string(Sharing::shared); break;
            case Key::sortName: artist.sortName = string(Sharing::shared); break;
            case Key::artwork: artist.artwork = artwork(); break;
            default: throw Declined{};
            }
        });
        if (!has(keys, bit(Key::id) | bit(Key::name)))
            throw Declined{};
        return artist;
    }

    LibraryAlbum album()
    {
        LibraryAlbum album;
        const KeySet keys = members([&](Key name) {
            switch (name) {
            case Key::id: album.id = mediaID(Sharing::shared); break;
            case Key::title: album.title = string(Sharing::shared); break;
            case Key::artistID: album.artistID = mediaID(Sharing::shared); break;
            case Key::artistName: album.artistName = string(Sharing::shared); break;
            case Key::year: album.year = integer(); break;
            case Key::trackCount:
                album.trackCount = integer();
                if (*album.trackCount > 0)
                    albumTracks_ = std::min(albumTracks_ + *album.trackCount, qint64(1) << 40);
                break;
            case Key::artwork: album.artwork = artwork(); break;
            default: throw Declined{};
            }
        });
        if (!has(keys, bit(Key::id) | bit(Key::title)))
            throw Declined{};
        return album;
    }

    FolderTrack track()
    {
        FolderTrack track;
        const KeySet keys = members([&](Key name) {
            switch (name) {
            case Key::library: track.library = libraryTrack(); break;
            case Key::relativePath: track.relativePath = string(Sharing::own); break;
            case Key::fileSize: track.fileSize = integer(); break;
            case Key::modified: track.modified = number(); break;
            case Key::album: track.album = string(Sharing::shared); break;
            default: throw Declined{};
            }
        });
        if (!has(keys, bit(Key::library) | bit(Key::relativePath) | bit(Key::fileSize) | bit(Key::modified)))
            throw Declined{};
        if (track.relativePath == track.library.id.rawValue)
            track.relativePath = track.library.id.rawValue;
        return track;
    }

    LibraryTrack libraryTrack()
    {
        LibraryTrack track;
        const KeySet keys = members([&](Key name) {
            switch (name) {
            case Key::id: track.id = mediaID(Sharing::own); break;
            case Key::title: track.title = string(Sharing::own); break;
            case Key::artistID: track.artistID = mediaID(Sharing::shared); break;
            case Key::artistName: track.artistName = string(Sharing::shared); break;
            case Key::albumID: track.albumID = mediaID(Sharing::shared); break;
            case Key::albumName: track.albumName = string(Sharing::shared); break;
            case Key::trackNumber: track.trackNumber = integer(); break;
            case Key::discNumber: track.discNumber = integer(); break;
            case Key::duration: track.duration = number(); break;
            case Key::bitrate: track.bitrate = integer(); break;
            case Key::sampleRate: track.sampleRate = number(); break;
            case Key::channels: track.channels = integer(); break;
            case Key::artwork: track.artwork = artwork(); break;
            default: throw Declined{};
            }
        });
        if (!has(keys, bit(Key::id) | bit(Key::title) | bit(Key::artistName)))
            throw Declined{};
        return track;
    }

    FolderSkippedFile skippedFile()
    {
        FolderSkippedFile file;
        const KeySet keys = members([&](Key name) {
            switch (name) {
            case Key::relativePath: file.relativePath = string(Sharing::own); break;
            case Key::reason: file.reason = string(Sharing::shared); break;
            case Key::fileSize: file.fileSize = integer(); break;
            case Key::modified: file.modified = number(); break;
            default: throw Declined{};
            }
        });
        if (!has(keys, bit(Key::relativePath) | bit(Key::reason)))
            throw Declined{};
        return file;
    }

    MediaID mediaID(Sharing sharing)
    {
        std::optional<MediaKind> kind;
        QString rawValue;
        const KeySet keys = members([&](Key name) {
            switch (name) {
            case Key::kind: kind = mediaKind(); break;
            case Key::rawValue: rawValue = string(sharing); break;
            default: throw Declined{};
            }
        });
        if (!has(keys, bit(Key::kind) | bit(Key::rawValue)))
            throw Declined{};
        return MediaID(*kind, std::move(rawValue));
    }

    // A kind word written plainly; any other text is left to Qt's reader.
    MediaKind mediaKind()
    {
        expect('"');
        const unsigned char* start = at_;
        while (peek() != '"')
            ++at_;
        const QByteArrayView word(start, at_ - start);
        ++at_;
        static const QList<std::pair<QByteArray, MediaKind>> words = [] {
            QList<std::pair<QByteArray, MediaKind>> all;
            for (const MediaKind kind : MediaKind::allCases())
                all.append({kind.rawValue().toUtf8(), kind});
            return all;
        }();
        for (const auto& [text, kind] : words)
            if (word == text)
                return kind;
        throw Declined{};
    }

    ArtworkRef artwork() { return ArtworkRef(string(Sharing::shared)); }

    // A string's text. A shared text written without escapes is made once: later ones with the
    // same bytes take the same string.
    QString string(Sharing sharing)
    {
        expect('"');
        const unsigned char* run = at_;
        QString text;
        bool escaped = false;
        for (;;) {
            // Plain ASCII runs in one sweep.
            while (at_ != end_ && *at_ >= 0x20 && *at_ < 0x80 && *at_ != '"' && *at_ != '\\')
                ++at_;
            const unsigned char unit = peek();
            if (unit == '"') {
                break;
            } else if (unit == '\\') {
                text.append(decoded(run, at_));
                ++at_;
                const std::optional<char16_t> unitOfEscape = escapedUnit(at_, end_);
                if (!unitOfEscape)
                    throw Declined{};
                text.append(QChar(*unitOfEscape));
                run = at_;
                escaped = true;
            } else if (unit < 0x20) {
                throw Declined{};
            } else if (unit < 0x80) {
                ++at_;
            } else if (!skipUTF8Character(at_, end_)) {
                throw Declined{};
            }
        }
        const unsigned char* runEnd = at_;
        ++at_;
        if (escaped) {
            text.append(decoded(run, runEnd));
            return text;
        }
        if (sharing == Sharing::own)
            return decoded(run, runEnd);
        const QByteArrayView bytes(run, runEnd - run);
        const auto known = shared_.constFind(bytes);
        if (known != shared_.cend())
            return *known;
        return *shared_.insert(bytes, decoded(run, runEnd));
    }

    static QString decoded(const unsigned char* begin, const unsigned char* end)
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(begin), end - begin);
    }

    // A number in JSON's strict grammar, as the double Qt's reader gives for it. An integer
    // literal of up to 15 digits is exact; any other number is read as the nearest double.
    // "-0", longer integer literals, numbers out of range, zero written as a fraction or with an
    // exponent, and subnormals are left to Qt.
    double number()
    {
        const unsigned char* start = at_;
        const std::optional<NumberText<unsigned char>> scanned = scanNumber(at_, end_);
        if (!scanned)
            throw Declined{};
        if (scanned->integral) {
            const std::optional<qint64> integer = integerValue(*scanned, 15);
            if (!integer)
                throw Declined{};
            return double(*integer);
        }
        const std::optional<double> real = normalDoubleValue(start, at_);
        if (!real)
            throw Declined{};
        return *real;
    }

    // A whole number that fits qint64, as the file's integers must be.
    qint64 integer()
    {
        const std::optional<qint64> whole = Support::exactInt<qint64>(number());
        if (!whole)
            throw Declined{};
        return *whole;
    }

    const unsigned char* at_;
    const unsigned char* const end_;
    QHash<QByteArrayView, QString> shared_;
    qint64 albumTracks_ = 0; // the albums' track counts so far, added up

};

} // namespace
} // namespace directReading

std::optional<FolderIndex> FolderIndexDirectReader::read(QByteArrayView utf8)
{
    const auto* begin = reinterpret_cast<const unsigned char*>(utf8.data());
    try {
        return directReading::Reader(begin, begin + utf8.size()).document();
    } catch (const directReading::Declined&) {
        return std::nullopt;
    }
}

} // namespace FolderBackendKit
