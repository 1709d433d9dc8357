// The bytes of queue.json: writing a snapshot and reading one back by the file's rules.
#include "LocalPlayback/QueueStore.h"

#include "Support/CheckedNumbers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QSet>
#include <QUuid>

#include <cmath>
#include <limits>

namespace LocalPlayback {

namespace {

using AudioCore::RepeatMode;
using AudioCore::Track;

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

QString repeatName(RepeatMode mode)
{
    switch (mode) {
    case RepeatMode::off: return QStringLiteral("off");
    case RepeatMode::all: return QStringLiteral("all");
    case RepeatMode::one: return QStringLiteral("one");
    }
    return QStringLiteral("off");
}

RepeatMode repeatMode(const QString& name)
{
    if (name == QLatin1String("all"))
        return RepeatMode::all;
    if (name == QLatin1String("one"))
        return RepeatMode::one;
    return RepeatMode::off;
}

QJsonObject entry(const LocalQueueItem& item)
{
    const Track& track = item.track;
    QJsonObject object;
    if (track.album)
        object.insert(kAlbum, *track.album);
    object.insert(kArtist, track.artist);
    if (track.bitrate)
        object.insert(kBitrate, *track.bitrate);
    if (track.channels)
        object.insert(kChannels, *track.channels);
    // JSON has no form for NaN or infinity, and Qt would write null, which makes the file
    // unreadable: an unknown length is stored as 0, an unknown rate left out.
    object.insert(kDuration, std::isfinite(track.duration) ? track.duration : 0.0);
    object.insert(kID, track.id.toString(QUuid::WithoutBraces).toUpper());
    if (item.id)
        object.insert(kMediaID, item.id->toJson());
    if (track.sampleRate && std::isfinite(*track.sampleRate))
        object.insert(kSampleRate, *track.sampleRate);
    object.insert(kSource, QJsonObject{{kKind, kFileKind}, {kPath, track.source.filePath}});
    object.insert(kTitle, track.title);
    return object;
}

// A key that is missing or null counts as absent, as for the optional fields of any decoder.
bool isAbsent(const QJsonValue& value)
{
    return value.isUndefined() || value.isNull();
}

// A whole number within the type's range; anything else makes the file unreadable.
template <typename T>
std::optional<T> integer(const QJsonValue& value)
{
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
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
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
    if (object.value(kKind) != QJsonValue(kFileKind) || !path.isString())
        return std::nullopt;
    return path.toString();
}

struct StoredItem {
    std::optional<QUuid> id;
    Track track; // every field but id and source
    std::optional<QString> sourcePath;
    std::optional<MusicBackendKit::MediaID> mediaID;
};

std::optional<StoredItem> storedItem(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    StoredItem item;

    const QJsonValue title = object.value(kTitle);
    const QJsonValue artist = object.value(kArtist);
    const QJsonValue duration = object.value(kDuration);
    if (!title.isString() || !artist.isString() || !duration.isDouble())
        return std::nullopt;
    item.track.title = title.toString();
    item.track.artist = artist.toString();
    item.track.duration = duration.toDouble();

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
    item.sourcePath = sourcePath(object.value(kSource));
    return item;
}

} // namespace

QByteArray QueueStore::encode(const QueueSnapshot& snapshot)
{
    QJsonArray items;
    for (const LocalQueueItem& item : snapshot.items)
        items.append(entry(item));

    QJsonObject top;
    if (snapshot.currentIndex)
        top.insert(kCurrentIndex, *snapshot.currentIndex);
    top.insert(kItems, items);
    top.insert(kRepeat, repeatName(snapshot.repeatMode));
    top.insert(kShuffle, snapshot.isShuffled);
    top.insert(kVersion, QueueSnapshot::currentVersion);
    return QJsonDocument(top).toJson(QJsonDocument::Compact);
}

std::optional<QueueStore::LoadedQueue> QueueStore::decode(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject top = document.object();

    const std::optional<qint64> version = integer<qint64>(top.value(kVersion));
    const QJsonValue shuffle = top.value(kShuffle);
    const QJsonValue repeat = top.value(kRepeat);
    const QJsonValue items = top.value(kItems);
    if (!version || !shuffle.isBool() || !repeat.isString() || !items.isArray())
        return std::nullopt;
    std::optional<qint64> storedIndex;
    if (const QJsonValue index = top.value(kCurrentIndex); !isAbsent(index)) {
        storedIndex = integer<qint64>(index);
        if (!storedIndex)
            return std::nullopt;
    }

    const QJsonArray entries = items.toArray();
    QList<StoredItem> stored;
    stored.reserve(entries.size());
    for (const QJsonValue& value : entries) {
        std::optional<StoredItem> item = storedItem(value);
        if (!item)
            return std::nullopt;
        stored.append(std::move(*item));
    }
    if (*version != QueueSnapshot::currentVersion)
        return std::nullopt;

    LoadedQueue loaded;
    loaded.snapshot.repeatMode = repeatMode(repeat.toString());
    loaded.snapshot.isShuffled = shuffle.toBool();
    loaded.snapshot.items.reserve(stored.size());
    QSet<QUuid> usedIDs;
    usedIDs.reserve(stored.size());
    for (qsizetype position = 0; position < stored.size(); ++position) {
        StoredItem& item = stored[position];
        if (!item.sourcePath) {
            ++loaded.droppedItems;
            continue;
        }
        QUuid id = item.id && !usedIDs.contains(*item.id) ? *item.id : QUuid::createUuid();
        usedIDs.insert(id);
        if (storedIndex && *storedIndex == position)
            loaded.snapshot.currentIndex = int(loaded.snapshot.items.size());

        Track track = std::move(item.track);
        track.id = id;
        track.source = Track::Source::file(*item.sourcePath);
        loaded.snapshot.items.append(LocalQueueItem{std::move(track), std::move(item.mediaID)});
    }
    return loaded;
}

} // namespace LocalPlayback
