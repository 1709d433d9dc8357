/*
 * Writes a FolderIndex as compact JSON by appending straight into one QByteArray, with no Qt JSON
 * objects in between. write reserves an estimated size, opens the top-level object and hands each
 * field to the writer for its kind. Nested writers receive the buffer from JsonObject::key, which
 * puts the comma and the key before the value they append. Every object lists its members in
 * alphabetical key order, as Qt's JSON objects keep their keys, and leaves absent optional members
 * out. A duration or sample rate that is not finite throws EncodingError; any other double that is
 * not finite is written as null.
 */
#include "FolderBackendKit/FolderIndexDirectWriter.h"

#include "FolderBackendKit/FolderIndexCache.h"

#include <QLocale>

#include <charconv>
#include <cmath>

namespace FolderBackendKit {

// Named apart: a unity build puts this file in one translation unit with its neighbours.
namespace directWriting {
namespace {

using MusicBackendKit::ArtworkRef;
using MusicBackendKit::LibraryAlbum;
using MusicBackendKit::LibraryArtist;
using MusicBackendKit::LibraryTrack;
using MusicBackendKit::MediaID;

// An object's braces and the commas between its members, which follow in key order.
class JsonObject {
public:
    // The opening brace is written on construction and the closing one in the destructor, so an
    // object ends where its JsonObject leaves scope; copying is deleted so that no brace is
    // written twice.
    explicit JsonObject(QByteArray& out) : out_(out) { out_ += '{'; }
    ~JsonObject() { out_ += '}'; }
    JsonObject(const JsonObject&) = delete;
    JsonObject& operator=(const JsonObject&) = delete;

    // The key of the next member; its value follows.
    QByteArray& key(const char* name)
    {
        // Every member after the first is preceded by a comma. The name is written without
        // escaping, so only plain literal names may be passed.
        if (!first_)
            out_ += ',';
        first_ = false;
        out_ += '"';
        out_ += name;
        out_ += "\":";
        return out_;
    }

private:
    QByteArray& out_;
    bool first_ = true;
};

// value must be 0 to 15; for example, 11 gives 'b'.
char lowerHexDigit(unsigned value)
{
    return char(value < 10 ? '0' + value : 'a' + value - 10);
}

void writeEscapedUnit(QByteArray& out, char16_t unit)
{
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += lowerHexDigit((unit >> shift) & 0xF);
}

// Writes UTF-16 text as a quoted UTF-8 JSON string. Printable ASCII is copied in runs; the quote,
// the backslash and control characters are escaped; everything else is encoded to UTF-8 by hand.
void writeString(QByteArray& out, QStringView text)
{
    out += '"';
    const char16_t* at = text.utf16();
    const char16_t* const end = at + text.size();
    while (at != end) {
        // A run of characters written as they are, in one step.
        const char16_t* run = at;
        // 0x7F counts as plain: among ASCII, only units below 0x20, the quote and the backslash
        // need escaping.
        while (at != end && *at >= 0x20 && *at < 0x80 && *at != '"' && *at != '\\')
            ++at;
        if (at != run) {
            const qsizetype start = out.size();
            // The buffer grows once for the whole run, and the units are narrowed into it byte by
            // byte.
            out.resize(start + (at - run));
            char* into = out.data() + start;
            for (const char16_t* unit = run; unit != at; ++unit)
                *into++ = char(*unit);
        }
        if (at == end)
            break;
        const char16_t unit = *at++;
        if (unit < 0x80) {
            out += '\\';
            switch (unit) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '\b': out += 'b'; break;
            case '\f': out += 'f'; break;
            case '\n': out += 'n'; break;
            case '\r': out += 'r'; break;
            case '\t': out += 't'; break;
            default:
                out += "u00";
                out += lowerHexDigit(unit >> 4);
                out += lowerHexDigit(unit & 0xF);
            }
        } else if (unit < 0x800) {
            // Two bytes for U+0080 to U+07FF: é (0xE9) becomes C3 A9.
            out += char(0xC0 | (unit >> 6));
            out += char(0x80 | (unit & 0x3F));
        } else if (!QChar::isSurrogate(unit)) {
            // Three bytes for the rest of the Basic Multilingual Plane, surrogates excepted.
            out += char(0xE0 | (unit >> 12));
            out += char(0x80 | ((unit >> 6) & 0x3F));
            out += char(0x80 | (unit & 0x3F));
        } else if (QChar::isHighSurrogate(unit) && at != end && QChar::isLowSurrogate(*at)) {
            // A high surrogate followed by a low one is one character above U+FFFF, and at++
            // consumes the low unit too. Example: D83D DE00 is U+1F600, written F0 9F 98 80.
            const char32_t scalar = QChar::surrogateToUcs4(unit, *at++);
            out += char(0xF0 | (scalar >> 18));
            out += char(0x80 | ((scalar >> 12) & 0x3F));
            out += char(0x80 | ((scalar >> 6) & 0x3F));
            out += char(0x80 | (scalar & 0x3F));
        } else {
            writeEscapedUnit(out, unit); // a lone surrogate, which UTF-8 cannot hold
        }
    }
    out += '"';
}

void writeInteger(QByteArray& out, qint64 value)
{
    // The longest qint64, -9223372036854775808, takes 20 characters, so 24 always suffice.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr - digits);
}

// Qt keeps a whole double up to 2^53 as an integer and writes it so; other doubles in their
// shortest form; a date that is not finite as null.
void writeDouble(QByteArray& out, double value)
{
    // Example: 1700000000.0 is whole and is written 1700000000 with no decimal point; 0.25 takes
    // the shortest form; -0.0 becomes 0 after the cast.
    constexpr double wholeLimit = 9007199254740992.0; // 2^53
    if (!std::isfinite(value))
        out += "null";
    else if (std::trunc(value) == value && std::fabs(value) <= wholeLimit)
        writeInteger(out, qint64(value));
    else
        out += QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

void writeFiniteDouble(QByteArray& out, double value)
{
    // Used for duration and sample rate, which the writer refuses to write rather than write as
    // null.
    if (!std::isfinite(value))
        throw FolderIndexCache::EncodingError(FolderIndexCache::EncodingError::Kind::nonFiniteNumber);
    writeDouble(out, value);
}

// The kind words, made once.
const QByteArray& kindWord(MusicBackendKit::MediaKind kind)
{
    // Each word is stored with its quotes and is never escaped. Indexing by int(kind) requires
    // allCases to list the kinds in the order of their integer values.
    static const QList<QByteArray> words = [] {
        QList<QByteArray> all;
        for (const MusicBackendKit::MediaKind each : MusicBackendKit::MediaKind::allCases())
            all.append('"' + each.rawValue().toUtf8() + '"');
        return all;
    }();
    return words[int(kind)];
}

void writeMediaID(QByteArray& out, const MediaID& id)
{
    JsonObject object(out);
    // The kind word is appended as it is, its quotes included.
    object.key("kind") += kindWord(id.kind);
    writeString(object.key("rawValue"), id.rawValue);
}

template <typename T, typename Write>
void writeOptional(JsonObject& object, const char* key, const std::optional<T>& value, Write write)
{
    // An absent value writes neither its key nor a comma.
    if (value)
        write(object.key(key), *value);
}

void writeArtwork(QByteArray& out, const ArtworkRef& artwork)
{
    writeString(out, artwork.rawValue);
}

// Keys stay in alphabetical order here and in every writer below; a new member must go in its
// sorted place.
void writeArtist(QByteArray& out, const LibraryArtist& artist)
{
    JsonObject object(out);
    writeOptional(object, "artwork", artist.artwork, writeArtwork);
    writeMediaID(object.key("id"), artist.id);
    writeString(object.key("name"), artist.name);
    writeOptional(object, "sortName", artist.sortName, writeString);
}

void writeAlbum(QByteArray& out, const LibraryAlbum& album)
{
    JsonObject object(out);
    writeOptional(object, "artistID", album.artistID, writeMediaID);
    writeOptional(object, "artistName", album.artistName, writeString);
    writeOptional(object, "artwork", album.artwork, writeArtwork);
    writeMediaID(object.key("id"), album.id);
    writeString(object.key("title"), album.title);
    writeOptional(object, "trackCount", album.trackCount, writeInteger);
    writeOptional(object, "year", album.year, writeInteger);
}

void writeLibraryTrack(QByteArray& out, const LibraryTrack& track)
{
    JsonObject object(out);
    writeOptional(object, "albumID", track.albumID, writeMediaID);
    writeOptional(object, "albumName", track.albumName, writeString);
    writeOptional(object, "artistID", track.artistID, writeMediaID);
    writeString(object.key("artistName"), track.artistName);
    writeOptional(object, "artwork", track.artwork, writeArtwork);
    writeOptional(object, "bitrate", track.bitrate, writeInteger);
    writeOptional(object, "channels", track.channels, writeInteger);
    writeOptional(object, "discNumber", track.discNumber, writeInteger);
    writeOptional(object, "duration", track.duration, writeFiniteDouble);
    writeMediaID(object.key("id"), track.id);
    writeOptional(object, "sampleRate", track.sampleRate, writeFiniteDouble);
    writeString(object.key("title"), track.title);
    writeOptional(object, "trackNumber", track.trackNumber, writeInteger);
}

void writeTrack(QByteArray& out, const FolderTrack& track)
{
    JsonObject object(out);
    writeOptional(object, "album", track.album, writeString);
    writeInteger(object.key("fileSize"), track.fileSize);
    writeLibraryTrack(object.key("library"), track.library);
    // modified goes through writeDouble, so a date that is not finite becomes null instead of
    // throwing.
    writeDouble(object.key("modified"), track.modified);
    writeString(object.key("relativePath"), track.relativePath);
}

void writeSkipped(QByteArray& out, const FolderSkippedFile& file)
{
    JsonObject object(out);
    writeOptional(object, "fileSize", file.fileSize, writeInteger);
    // A skipped file's date, like a track's, is written as null when it is not finite.
    writeOptional(object, "modified", file.modified, writeDouble);
    writeString(object.key("reason"), file.reason);
    writeString(object.key("relativePath"), file.relativePath);
}

template <typename T, typename Write>
void writeArray(QByteArray& out, const QList<T>& list, Write write)
{
    // Elements are separated by commas, with none before the first or after the last.
    out += '[';
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i > 0)
            out += ',';
        write(out, list[i]);
    }
    out += ']';
}

// Near the text's size, so that the text rarely grows on the way: a track takes some 300 bytes
// beside its path, which it holds twice or three times (id, path, embedded artwork).
qsizetype estimatedSize(const FolderIndex& index)
{
    // Sizes count UTF-16 units, so text beyond ASCII, which takes more bytes, can still make the
    // buffer grow. Example: 10,000 tracks with 60-unit paths and 20-unit titles add 10,000 × (300
    // + 180 + 20) = 5,000,000.
    qsizetype size = 4096 + index.root.size();
    for (const FolderTrack& track : index.tracks)
        size += 300 + 3 * track.relativePath.size() + track.library.title.size();
    size += 200 * (index.artists.size() + index.albums.size() + index.skipped.size());
    return size;
}

} // namespace
} // namespace directWriting

QByteArray FolderIndexDirectWriter::write(const FolderIndex& index)
{
    using namespace directWriting;
    QByteArray out;
    out.reserve(estimatedSize(index));
    {
        JsonObject object(out);
        // Alphabetical order puts albums before tracks, which lets the direct reader sum the
        // albums' track counts before it reaches the tracks.
        writeArray(object.key("albums"), index.albums, writeAlbum);
        writeArray(object.key("artists"), index.artists, writeArtist);
        writeDouble(object.key("builtAt"), index.builtAt);
        writeString(object.key("root"), index.root);
        writeArray(object.key("skipped"), index.skipped, writeSkipped);
        writeArray(object.key("tracks"), index.tracks, writeTrack);
        writeInteger(object.key("version"), index.version);
    }
    return out;
}

} // namespace FolderBackendKit
