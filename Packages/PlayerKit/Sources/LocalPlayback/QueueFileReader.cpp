/*
 * Turns queue.json bytes into a StoredQueue: the direct reader is tried first and its answer kept
 * when it has one; otherwise Qt's parser builds a document and readWithQt checks the top object,
 * then each entry through storedItem. Any rejected member, whether at top level or in a single
 * entry, turns the whole read into nothing, except a source, which only loses that entry's path.
 * The key strings are built once and shared by both levels.
 */
#include "LocalPlayback/QueueFileReader.h"

#include "LocalPlayback/QueueFileDirectReader.h"
#include "Support/CheckedNumbers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

namespace LocalPlayback {

namespace {

const QString kAlbum = QStringLiteral("album");
const QString kArtist = QStringLiteral("artist");
const QString kBitrate = QStringLiteral("bitrate");
const QString kChannels = QStringLiteral("channels");
const QString kCurrentIndex = QStringLiteral("currentIndex");
const QString kDuration = QStringLiteral("duration");
const QString kID = QStringLiteral("id");
const QString kItems = QStringLiteral("items");
const QString kKind = QStringLiteral("kind");
const QString kMediaID = QStringLiteral("mediaID");
const QString kPath = QStringLiteral("path");
const QString kRepeat = QStringLiteral("repeat");
const QString kSampleRate = QStringLiteral("sampleRate");
const QString kShuffle = QStringLiteral("shuffle");
const QString kSource = QStringLiteral("source");
const QString kTitle = QStringLiteral("title");
const QString kVersion = QStringLiteral("version");
const QString kFileKind = QStringLiteral("file");

// A key that is missing or null counts as absent, as for the optional fields of any decoder.
bool isAbsent(const QJsonValue& value)
{
    // So {"album":null} reads as an entry with no album instead of failing.
    return value.isUndefined() || value.isNull();
}

// A whole number within the type's range; anything else makes the file unreadable.
template <typename T>
std::optional<T> integer(const QJsonValue& value)
{
    // A numeric string such as "320" is not a number here, so it fails.
    if (!value.isDouble())
        return std::nullopt;
    return Support::exactInt<T>(value.toDouble());
}

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Only the 36-character hyphenated form, in either case; QUuid would also take braces.
std::optional<QUuid> uuid(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    // A braced form such as "{…}" has 38 characters and fails here, before QUuid could accept it.
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Hyphens sit at 8, 13, 18 and 23, leaving groups of 8, 4, 4, 4 and 12 hex digits.
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? text[i] != u'-' : !isHex(text[i]))
            return std::nullopt;
    }
    return QUuid::fromString(text);
}

// The path of a file source; nothing for a source of another kind or shape.
std::optional<QString> sourcePath(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue path = object.value(kPath);
    // A missing or non-string kind compares unequal to "file", so it gives no path either.
    if (object.value(kKind) != QJsonValue(kFileKind) || !path.isString())
        return std::nullopt;
    return path.toString();
}

std::optional<StoredQueue::Item> storedItem(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    StoredQueue::Item item;

    const QJsonValue title = object.value(kTitle);
    const QJsonValue artist = object.value(kArtist);
    const QJsonValue duration = object.value(kDuration);
    // The three required members are checked before any optional one, so a bad entry stops early.
    if (!title.isString() || !artist.isString() || !duration.isDouble())
        return std::nullopt;
    item.track.title = title.toString();
    item.track.artist = artist.toString();
    item.track.duration = duration.toDouble();

    // Each optional member follows one pattern: absent or null leaves the field empty, while
    // present but invalid rejects the entry and so the whole file. For example, "bitrate": 320.5
    // is not whole, integer gives nothing and the read fails.
    if (const QJsonValue id = object.value(kID); !isAbsent(id)) {
        item.id = uuid(id);
        if (!item.id)
            return std::nullopt;
    }
    if (const QJsonValue album = object.value(kAlbum); !isAbsent(album)) {
        if (!album.isString())
            return std::nullopt;
        item.track.album = album.toString();
    }
    if (const QJsonValue bitrate = object.value(kBitrate); !isAbsent(bitrate)) {
        item.track.bitrate = integer<int>(bitrate);
        if (!item.track.bitrate)
            return std::nullopt;
    }
    if (const QJsonValue rate = object.value(kSampleRate); !isAbsent(rate)) {
        if (!rate.isDouble())
            return std::nullopt;
        item.track.sampleRate = rate.toDouble();
    }
    if (const QJsonValue channels = object.value(kChannels); !isAbsent(channels)) {
        item.track.channels = integer<int>(channels);
        if (!item.track.channels)
            return std::nullopt;
    }
    if (const QJsonValue mediaID = object.value(kMediaID); !isAbsent(mediaID)) {
        item.mediaID = MusicBackendKit::MediaID::fromJson(mediaID);
        if (!item.mediaID)
            return std::nullopt;
    }
    // Called even when the key is missing; an undefined value is not an object and gives no path.
    item.sourcePath = sourcePath(object.value(kSource));
    return item;
}

} // namespace

std::optional<StoredQueue> QueueFileReader::read(const QByteArray& bytes)
{
    // A decline by the direct reader does not mean unreadable: the text is read again with Qt,
    // whose result stands.
    if (std::optional<StoredQueue> stored = QueueFileDirectReader::read(QByteArrayView(bytes)))
        return stored;
    return readWithQt(bytes);
}

std::optional<StoredQueue> QueueFileReader::readWithQt(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // A syntax error, or a top-level array or scalar, makes the file unreadable.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject top = document.object();

    StoredQueue stored;
    const std::optional<qint64> version = integer<qint64>(top.value(kVersion));
    const QJsonValue shuffle = top.value(kShuffle);
    const QJsonValue repeat = top.value(kRepeat);
    const QJsonValue items = top.value(kItems);
    // version, shuffle, repeat and items are required; only currentIndex may be absent or null.
    if (!version || !shuffle.isBool() || !repeat.isString() || !items.isArray())
        return std::nullopt;
    stored.version = *version;
    stored.shuffle = shuffle.toBool();
    stored.repeatName = repeat.toString();
    if (const QJsonValue index = top.value(kCurrentIndex); !isAbsent(index)) {
        stored.currentIndex = integer<qint64>(index);
        if (!stored.currentIndex)
            return std::nullopt;
    }

    const QJsonArray entries = items.toArray();
    // Room for every entry up front, since each accepted entry is appended once.
    stored.items.reserve(entries.size());
    for (const QJsonValue& value : entries) {
        std::optional<StoredQueue::Item> item = storedItem(value);
        if (!item)
            return std::nullopt;
        stored.items.append(std::move(*item));
    }
    return stored;
}

} // namespace LocalPlayback
