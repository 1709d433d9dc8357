/*
 * Converts a FolderIndex to and from its JSON cache form. Encoding goes through
 * FolderIndexDirectWriter. Decoding tries FolderIndexDirectReader first and falls back to a
 * QJsonDocument path. That path is built from small readers that throw FolderIndexRejected at the
 * first missing, null or wrongly typed member, and guarded() turns the throw into none. The Qt
 * writers mirror the readers: an optional field is left out when none and read back as none, and
 * durations and sample rates must be finite. The track, skipped and summary entry points expose
 * the same readers and writers one object at a time.
 */
#include "FolderBackendKit/FolderIndexCoding.h"

#include "FolderBackendKit/FolderIndexCache.h"
#include "FolderBackendKit/FolderIndexDirectReader.h"
#include "FolderBackendKit/FolderIndexDirectWriter.h"
#include "Support/CheckedNumbers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>

namespace FolderBackendKit {

using MusicBackendKit::ArtworkRef;
using MusicBackendKit::LibraryAlbum;
using MusicBackendKit::LibraryArtist;
using MusicBackendKit::LibraryTrack;
using MusicBackendKit::MediaID;

namespace {

// Thrown inside the decoder at the first fault; decode() turns it into none.
struct FolderIndexRejected {};

// --- Reading ----------------------------------------------------------------------------------

// The member, or none when it is missing or null.
std::optional<QJsonValue> member(const QJsonObject& object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    // Because null is treated like missing, an explicit null on an optional member reads as none,
    // while on a required member it rejects the input.
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value;
}

QJsonValue required(const QJsonObject& object, QLatin1String key)
{
    std::optional<QJsonValue> value = member(object, key);
    if (!value)
        throw FolderIndexRejected{};
    return *value;
}

QString stringOf(const QJsonValue& value)
{
    if (!value.isString())
        throw FolderIndexRejected{};
    return value.toString();
}

double numberOf(const QJsonValue& value)
{
    // isDouble holds for any JSON number, whole ones included.
    if (!value.isDouble())
        throw FolderIndexRejected{};
    return value.toDouble();
}

// An integral number that fits qint64. Qt keeps JSON integers as qint64 where they fit, so the
// exact value is taken once the double form shows it is whole and in range.
qint64 integerOf(const QJsonValue& value)
{
    // A value such as 3.5, or one past qint64's range, rejects the input; only after this check is
    // toInteger used.
    if (!Support::exactInt<qint64>(numberOf(value)))
        throw FolderIndexRejected{};
    return value.toInteger();
}

MediaID mediaIDOf(const QJsonValue& value)
{
    std::optional<MediaID> id = MediaID::fromJson(value);
    // fromJson runs first, but its result is taken only when the value is an object; any other
    // JSON type rejects.
    if (!value.isObject() || !id)
        throw FolderIndexRejected{};
    return *id;
}

ArtworkRef artworkOf(const QJsonValue& value)
{
    std::optional<ArtworkRef> ref = ArtworkRef::fromJson(value);
    if (!ref)
        throw FolderIndexRejected{};
    return *ref;
}

QJsonObject objectOf(const QJsonValue& value)
{
    if (!value.isObject())
        throw FolderIndexRejected{};
    return value.toObject();
}

QJsonArray arrayOf(const QJsonValue& value)
{
    if (!value.isArray())
        throw FolderIndexRejected{};
    return value.toArray();
}

template <typename T, typename Read>
std::optional<T> optionalMember(const QJsonObject& object, QLatin1String key, Read read)
{
    // read throws when the member is present but malformed, so an optional member may be absent or
    // null but never of the wrong type.
    if (std::optional<QJsonValue> value = member(object, key))
        return read(*value);
    return std::nullopt;
}

LibraryArtist readArtist(const QJsonObject& o)
{
    return LibraryArtist(mediaIDOf(required(o, QLatin1String("id"))),
                         stringOf(required(o, QLatin1String("name"))),
                         optionalMember<QString>(o, QLatin1String("sortName"), stringOf),
                         optionalMember<ArtworkRef>(o, QLatin1String("artwork"), artworkOf));
}

LibraryAlbum readAlbum(const QJsonObject& o)
{
    return LibraryAlbum(mediaIDOf(required(o, QLatin1String("id"))),
                        stringOf(required(o, QLatin1String("title"))),
                        optionalMember<MediaID>(o, QLatin1String("artistID"), mediaIDOf),
                        optionalMember<QString>(o, QLatin1String("artistName"), stringOf),
                        optionalMember<qint64>(o, QLatin1String("year"), integerOf),
                        optionalMember<qint64>(o, QLatin1String("trackCount"), integerOf),
                        optionalMember<ArtworkRef>(o, QLatin1String("artwork"), artworkOf));
}

LibraryTrack readLibraryTrack(const QJsonObject& o)
{
    // Arguments in the record's field order; each read may reject the input.
    MediaID id = mediaIDOf(required(o, QLatin1String("id")));
    QString title = stringOf(required(o, QLatin1String("title")));
    std::optional<MediaID> artistID = optionalMember<MediaID>(o, QLatin1String("artistID"), mediaIDOf);
    // artistName is required on a track, whereas an album may lack it.
    QString artistName = stringOf(required(o, QLatin1String("artistName")));
    std::optional<MediaID> albumID = optionalMember<MediaID>(o, QLatin1String("albumID"), mediaIDOf);
    std::optional<QString> albumName = optionalMember<QString>(o, QLatin1String("albumName"), stringOf);
    std::optional<qint64> trackNumber = optionalMember<qint64>(o, QLatin1String("trackNumber"), integerOf);
    std::optional<qint64> discNumber = optionalMember<qint64>(o, QLatin1String("discNumber"), integerOf);
    std::optional<double> duration = optionalMember<double>(o, QLatin1String("duration"), numberOf);
    std::optional<qint64> bitrate = optionalMember<qint64>(o, QLatin1String("bitrate"), integerOf);
    std::optional<double> sampleRate = optionalMember<double>(o, QLatin1String("sampleRate"), numberOf);
    std::optional<qint64> channels = optionalMember<qint64>(o, QLatin1String("channels"), integerOf);
    std::optional<ArtworkRef> artwork = optionalMember<ArtworkRef>(o, QLatin1String("artwork"), artworkOf);
    // Reading into locals first fixes the order of the reads, which a single constructor call with
    // the reads as arguments would leave unspecified.
    return LibraryTrack(std::move(id), std::move(title), std::move(artistID), std::move(artistName),
                        std::move(albumID), std::move(albumName), trackNumber, discNumber,
                        duration, bitrate, sampleRate, channels, std::move(artwork));
}

FolderTrack readTrack(const QJsonObject& o)
{
    FolderTrack track;
    // The nested library member must be present and be an object; its own fields are checked by
    // readLibraryTrack.
    track.library = readLibraryTrack(objectOf(required(o, QLatin1String("library"))));
    track.relativePath = stringOf(required(o, QLatin1String("relativePath")));
    track.fileSize = integerOf(required(o, QLatin1String("fileSize")));
    // modified may be any JSON number, whereas fileSize must be an exact integer.
    track.modified = numberOf(required(o, QLatin1String("modified")));
    track.album = optionalMember<QString>(o, QLatin1String("album"), stringOf);
    return track;
}

FolderSkippedFile readSkipped(const QJsonObject& o)
{
    return FolderSkippedFile{stringOf(required(o, QLatin1String("relativePath"))),
                             stringOf(required(o, QLatin1String("reason"))),
                             optionalMember<qint64>(o, QLatin1String("fileSize"), integerOf),
                             optionalMember<double>(o, QLatin1String("modified"), numberOf)};
}

template <typename T, typename Read>
QList<T> readList(const QJsonObject& o, QLatin1String key, Read read)
{
    // Every element must be an object, so one bad element rejects the whole list and, with it, the
    // whole index.
    const QJsonArray array = arrayOf(required(o, key));
    QList<T> list;
    list.reserve(array.size());
    for (const QJsonValue& value : array)
        list.append(read(objectOf(value)));
    return list;
}

FolderIndex readIndex(const QJsonObject& o)
{
    const qint64 version = integerOf(required(o, QLatin1String("version")));
    QString root = stringOf(required(o, QLatin1String("root")));
    const FolderDate builtAt = numberOf(required(o, QLatin1String("builtAt")));
    // The summary is not read from the file. The constructor recounts it from the decoded lists
    // and builtAt, so a file cannot carry counts that disagree with its lists.
    return FolderIndex(version, std::move(root), builtAt,
                       readList<LibraryArtist>(o, QLatin1String("artists"), readArtist),
                       readList<LibraryAlbum>(o, QLatin1String("albums"), readAlbum),
                       readList<FolderTrack>(o, QLatin1String("tracks"), readTrack),
                       readList<FolderSkippedFile>(o, QLatin1String("skipped"), readSkipped));
}

template <typename T, typename Read>
std::optional<T> guarded(Read read)
{
    // Only FolderIndexRejected is caught; any other exception from a reader passes through to the
    // caller.
    try {
        return read();
    } catch (const FolderIndexRejected&) {
        return std::nullopt;
    }
}

// --- Writing ----------------------------------------------------------------------------------

template <typename T, typename Write>
void put(QJsonObject& o, QLatin1String key, const std::optional<T>& value, Write write)
{
    // A none value writes no key at all, which the readers take back as none, so optional fields
    // round-trip.
    if (value)
        o.insert(key, write(*value));
}

QJsonValue finite(double value)
{
    // JSON has no form for NaN or infinity, so such a duration or sample rate stops encoding with
    // EncodingError.
    if (!std::isfinite(value))
        throw FolderIndexCache::EncodingError(FolderIndexCache::EncodingError::Kind::nonFiniteNumber);
    return value;
}

// Wraps any type that QJsonValue accepts; it is used as plain<T> for values that need no check.
QJsonValue plain(const auto& value)
{
    return QJsonValue(value);
}

QJsonValue idValue(const MediaID& id)
{
    return id.toJson();
}

QJsonValue artworkValue(const ArtworkRef& ref)
{
    return ref.toJson();
}

QJsonObject artistObject(const LibraryArtist& artist)
{
    // id and name are always written, and the optional fields follow only when present.
    QJsonObject o{{QLatin1String("id"), artist.id.toJson()}, {QLatin1String("name"), artist.name}};
    put(o, QLatin1String("sortName"), artist.sortName, plain<QString>);
    put(o, QLatin1String("artwork"), artist.artwork, artworkValue);
    return o;
}

QJsonObject albumObject(const LibraryAlbum& album)
{
    QJsonObject o{{QLatin1String("id"), album.id.toJson()}, {QLatin1String("title"), album.title}};
    put(o, QLatin1String("artistID"), album.artistID, idValue);
    put(o, QLatin1String("artistName"), album.artistName, plain<QString>);
    put(o, QLatin1String("year"), album.year, plain<qint64>);
    put(o, QLatin1String("trackCount"), album.trackCount, plain<qint64>);
    put(o, QLatin1String("artwork"), album.artwork, artworkValue);
    return o;
}

QJsonObject libraryTrackObject(const LibraryTrack& t)
{
    // The three required fields go in first. The readers look keys up by name, so their place in
    // the output does not matter.
    QJsonObject o{{QLatin1String("id"), t.id.toJson()},
                  {QLatin1String("title"), t.title},
                  {QLatin1String("artistName"), t.artistName}};
    put(o, QLatin1String("artistID"), t.artistID, idValue);
    put(o, QLatin1String("albumID"), t.albumID, idValue);
    put(o, QLatin1String("albumName"), t.albumName, plain<QString>);
    put(o, QLatin1String("trackNumber"), t.trackNumber, plain<qint64>);
    put(o, QLatin1String("discNumber"), t.discNumber, plain<qint64>);
    put(o, QLatin1String("duration"), t.duration, finite);
    put(o, QLatin1String("bitrate"), t.bitrate, plain<qint64>);
    put(o, QLatin1String("sampleRate"), t.sampleRate, finite);
    put(o, QLatin1String("channels"), t.channels, plain<qint64>);
    put(o, QLatin1String("artwork"), t.artwork, artworkValue);
    return o;
}

template <typename T, typename Write>
QJsonArray arrayFrom(const QList<T>& list, Write write)
{
    QJsonArray array;
    for (const T& item : list)
        array.append(write(item));
    return array;
}

} // namespace

QByteArray FolderIndexCoding::encode(const FolderIndex& index)
{
    // Encoding uses the direct writer alone; the QJsonDocument form is reached only through
    // encodeWithQt.
    return FolderIndexDirectWriter::write(index);
}

std::optional<FolderIndex> FolderIndexCoding::decode(const QByteArray& bytes)
{
    // When the direct reader gives none, the bytes are parsed again by QJsonDocument, so input it
    // declines still gets the full member checks.
    if (std::optional<FolderIndex> index = FolderIndexDirectReader::read(QByteArrayView(bytes)))
        return index;
    return decodeWithQt(bytes);
}

QByteArray FolderIndexCoding::encodeWithQt(const FolderIndex& index)
{
    return QJsonDocument(indexObject(index)).toJson(QJsonDocument::Compact);
}

std::optional<FolderIndex> FolderIndexCoding::decodeWithQt(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // A parse error, or a top-level value that is not an object, gives none before any field is
    // read.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    // Version and root are not checked here; FolderIndexCache::load compares them after decoding.
    return index(document.object());
}

QJsonObject FolderIndexCoding::indexObject(const FolderIndex& index)
{
    // builtAt is written as a JSON number. summary is not written, since readIndex recomputes it.
    return QJsonObject{{QLatin1String("version"), index.version},
                       {QLatin1String("root"), index.root},
                       {QLatin1String("builtAt"), index.builtAt},
                       {QLatin1String("artists"), arrayFrom(index.artists, artistObject)},
                       {QLatin1String("albums"), arrayFrom(index.albums, albumObject)},
                       {QLatin1String("tracks"), arrayFrom(index.tracks, trackObject)},
                       {QLatin1String("skipped"), arrayFrom(index.skipped, skippedObject)}};
}

std::optional<FolderIndex> FolderIndexCoding::index(const QJsonObject& object)
{
    // A reject at any depth inside readIndex gives none for the whole index.
    return guarded<FolderIndex>([&] { return readIndex(object); });
}

QJsonObject FolderIndexCoding::trackObject(const FolderTrack& track)
{
    // The four required fields are always written; album is written only when present.
    QJsonObject o{{QLatin1String("library"), libraryTrackObject(track.library)},
                  {QLatin1String("relativePath"), track.relativePath},
                  {QLatin1String("fileSize"), track.fileSize},
                  {QLatin1String("modified"), track.modified}};
    put(o, QLatin1String("album"), track.album, plain<QString>);
    return o;
}

std::optional<FolderTrack> FolderIndexCoding::track(const QJsonObject& object)
{
    return guarded<FolderTrack>([&] { return readTrack(object); });
}

QJsonObject FolderIndexCoding::skippedObject(const FolderSkippedFile& file)
{
    // relativePath and reason are required, and fileSize and modified are written only when
    // present; readSkipped reads them back under the same keys.
    QJsonObject o{{QLatin1String("relativePath"), file.relativePath},
                  {QLatin1String("reason"), file.reason}};
    put(o, QLatin1String("fileSize"), file.fileSize, plain<qint64>);
    put(o, QLatin1String("modified"), file.modified, plain<double>);
    return o;
}

std::optional<FolderSkippedFile> FolderIndexCoding::skipped(const QJsonObject& object)
{
    return guarded<FolderSkippedFile>([&] { return readSkipped(object); });
}

QJsonObject FolderIndexCoding::summaryObject(const FolderIndexSummary& summary)
{
    // The summary's five members form one flat object, read back by summary() under the same keys.
    return QJsonObject{{QLatin1String("artists"), summary.artists},
                       {QLatin1String("albums"), summary.albums},
                       {QLatin1String("tracks"), summary.tracks},
                       {QLatin1String("skipped"), summary.skipped},
                       {QLatin1String("builtAt"), summary.builtAt}};
}

std::optional<FolderIndexSummary> FolderIndexCoding::summary(const QJsonObject& o)
{
    return guarded<FolderIndexSummary>([&] {
        // Every count must be an exact integer and builtAt a number; any missing or mistyped
        // member makes the whole summary none.
        return FolderIndexSummary{integerOf(required(o, QLatin1String("artists"))),
                                  integerOf(required(o, QLatin1String("albums"))),
                                  integerOf(required(o, QLatin1String("tracks"))),
                                  integerOf(required(o, QLatin1String("skipped"))),
                                  numberOf(required(o, QLatin1String("builtAt")))};
    });
}

} // namespace FolderBackendKit
