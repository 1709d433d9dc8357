/*
 * Turns one player record and its queue record into a NowPlaying snapshot by taking, field by
 * field, the first source with a usable value among the player's current media, the queue's
 * current item and the library item that item embeds as JSON. The order of these sources differs
 * per field. playbackState and state settle the transport state first, and proxyID pulls an
 * artwork id out of an image URL. A position stamp goes through a helper that shifts it by the
 * skew and falls back to the given date when it is implausible. No clock is read here, so the
 * result depends only on the arguments.
 */
#include "MusicAssistantKit/Backend/MANowPlayingMapper.h"

#include "MusicAssistantKit/MARepeatMode.h"
#include "MusicAssistantKit/MAURI.h"

#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace MusicAssistantKit {

using MusicBackendKit::ArtworkRef;
using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;
using MusicBackendKit::NowPlaying;

namespace {

// How far a corrected stamp may sit from `now`: up to 60 s ahead, or up to 86'400 s (one day)
// behind.
constexpr double nowPlayingStampLeadSeconds = 60;
constexpr double nowPlayingStampAgeSeconds = 86'400;

// An empty string counts as missing, so an empty title on the current media falls through to the
// next source.
bool nowPlayingUsable(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

// A member of the embedded JSON that is a non-empty string.
std::optional<QString> nowPlayingJSONText(const std::optional<MAJSON>& json, QStringView key)
{
    // None when there is no JSON, the key is absent, the member is not a string, or the string is
    // empty.
    if (!json)
        return std::nullopt;
    const MAJSON* member = json->find(key);
    if (!member || !member->stringData() || member->stringData()->isEmpty())
        return std::nullopt;
    return *member->stringData();
}

// The stamp as a local date, decided in double seconds so that no absurd stamp or skew reaches
// a conversion to the clock's integer ticks.
NowPlaying::Date nowPlayingStampDate(std::optional<double> stamp, double skewSeconds, NowPlaying::Date now)
{
    // A missing, NaN or infinite stamp dates the position at `now`.
    if (!stamp || !std::isfinite(*stamp))
        return now;
    const double nowSeconds = std::chrono::duration<double>(now.time_since_epoch()).count();
    // Example: a stamp of 1000 with skew 2 (server 2 s ahead) and a local now of 990 gives an
    // offset of (1000 − 2) − 990 = 8 s ahead, which is within the 60 s lead, so the date is now +
    // 8 s.
    const double offset = (*stamp - skewSeconds) - nowSeconds;
    // The finiteness test catches a huge skew that makes the difference overflow. The range test
    // runs before the cast, so the duration_cast never sees an out-of-range double.
    if (!std::isfinite(offset) || offset > nowPlayingStampLeadSeconds || offset < -nowPlayingStampAgeSeconds)
        return now;
    return now + std::chrono::duration_cast<NowPlaying::Date::duration>(std::chrono::duration<double>(offset));
}

} // namespace

std::optional<NowPlaying::State> MANowPlayingMapper::playbackState(MAPlaybackState state)
{
    switch (state) {
    case MAPlaybackState::idle:
        return NowPlaying::State::stopped;
    case MAPlaybackState::paused:
        return NowPlaying::State::paused;
    case MAPlaybackState::playing:
        return NowPlaying::State::playing;
    // Unknown maps to none, so state() can fall back to the queue.
    case MAPlaybackState::unknown:
        break;
    }
    return std::nullopt;
}

NowPlaying::State MANowPlayingMapper::state(const std::optional<MAPlayer>& player,
                                            const std::optional<MAPlayerQueue>& queue)
{
    // The player's state wins only when playbackState maps it. An unknown player state falls
    // through to the queue's state.
    if (player)
        if (auto own = playbackState(player->state()))
            return *own;
    // An absent queue passes none. Whatever playbackState cannot map ends as stopped.
    return playbackState(playbackStateFrom(queue ? queue->state : std::nullopt)).value_or(NowPlaying::State::stopped);
}

NowPlaying MANowPlayingMapper::snapshot(const MusicBackendKit::OutputDevice::ID& output,
                                        const std::optional<MAPlayer>& player,
                                        const std::optional<MAPlayerQueue>& queue, double skewSeconds,
                                        NowPlaying::Date now)
{
    // Starting from the idle record means any field with no source keeps its idle value.
    NowPlaying result = NowPlaying::idle(output, now);
    result.state = state(player, queue);

    const MAPlayerMedia* media = player && player->currentMedia ? &*player->currentMedia : nullptr;
    const MAQueueItem* item = queue && queue->currentItem ? &*queue->currentItem : nullptr;
    // Copied out as an optional, so each lookup below can treat "no item", "no embedded item" and
    // "not JSON" alike.
    const std::optional<MAJSON> mediaItem = item ? item->mediaItem : std::nullopt;

    // Texts
    if (media && nowPlayingUsable(media->title))
        result.title = media->title;
    else if (auto name = nowPlayingJSONText(mediaItem, u"name"))
        result.title = name;
    else if (item && nowPlayingUsable(item->name))
        result.title = item->name;

    if (media && nowPlayingUsable(media->artist)) {
        result.artist = media->artist;
    } else if (mediaItem) {
        // Only the first artist is named. If that first entry has no usable "name", the artist is
        // set to none.
        const MAJSON* artists = mediaItem->find(u"artists");
        if (artists && artists->arrayData() && !artists->arrayData()->isEmpty())
            result.artist = nowPlayingJSONText(artists->arrayData()->first(), u"name");
    }

    if (media && nowPlayingUsable(media->album)) {
        result.album = media->album;
    } else if (mediaItem) {
        if (const MAJSON* album = mediaItem->find(u"album"))
            result.album = nowPlayingJSONText(*album, u"name");
    }

    // Duration
    if (media && media->duration && *media->duration > 0) {
        result.duration = media->duration;
    } else if (item && item->duration && *item->duration > 0) {
        result.duration = item->duration;
    } else if (mediaItem) {
        const MAJSON* duration = mediaItem->find(u"duration");
        // The kind check comes before doubleValue() is dereferenced. A non-number or non-positive
        // "duration" is ignored.
        if (duration && duration->kind() == MAJSON::Kind::number && *duration->doubleValue() > 0)
            result.duration = duration->doubleValue();
    }

    // Item: a present current-media URI is used even when empty.
    std::optional<QString> uri;
    if (media && media->uri) {
        uri = media->uri;
    } else if (mediaItem) {
        if (const MAJSON* text = mediaItem->find(u"uri"); text && text->stringData())
            uri = *text->stringData();
    }
    // Only a URI that parses as a track becomes the item, and the unparsed URI string is kept as
    // its id. Any other kind, or an unparsable URI, leaves the item unset.
    if (uri)
        if (auto parsed = MAURI::parse(*uri); parsed && parsed->mediaType == MAMediaKind::track)
            result.item = MediaID(MediaKind::track, *uri);

    // Position
    std::optional<double> elapsed;
    std::optional<double> stamp;
    // Each elapsed value is paired with the stamp from the same record, so a position never gets
    // another record's date. A missing stamp falls back to `now`.
    if (queue && queue->elapsedTime) {
        elapsed = queue->elapsedTime;
        stamp = queue->elapsedTimeLastUpdated;
    } else if (media && media->elapsedTime) {
        elapsed = media->elapsedTime;
        stamp = media->elapsedTimeLastUpdated;
    } else if (player && player->elapsedTime) {
        elapsed = player->elapsedTime;
        stamp = player->elapsedTimeLastUpdated;
    }
    if (elapsed) {
        // A negative elapsed value is clamped to 0.
        result.elapsed = *elapsed > 0 ? *elapsed : 0.0;
        result.updatedAt = nowPlayingStampDate(stamp, skewSeconds, now);
    }

    // Volume: the player's level on the server's 0…100 scale.
    if (player && player->volumeLevel) {
        const double level = *player->volumeLevel;
        // Example: level 37 gives 0.37, level 150 is capped to 1.0, and 0 or any negative level
        // gives 0.
        result.volume = level > 0 ? float(std::min(level, 100.0) / 100.0) : 0.0f;
    }

    // Shuffle and repeat: the queue's own; a repeat mode this program does not know is unknown.
    if (queue) {
        result.isShuffled = queue->shuffleEnabled;
        // A raw repeat mode that fromRawValue rejects leaves `repeats` at its idle value.
        if (queue->repeatMode)
            if (auto mode = fromRawValue<MARepeatMode>(*queue->repeatMode))
                result.repeats = *mode != MARepeatMode::off;
    }

    // Artwork
    if (auto id = media ? proxyID(media->imageURL) : std::nullopt)
        result.artwork = ArtworkRef(*id);
    else if (item && item->image && nowPlayingUsable(item->image->proxyID))
        result.artwork = ArtworkRef(*item->image->proxyID);

    return result;
}

std::optional<QString> MANowPlayingMapper::proxyID(const std::optional<QString>& imageURL)
{
    if (!imageURL)
        return std::nullopt;
    // Strict parsing means a malformed URL gives none instead of a guessed path.
    const QUrl url(*imageURL, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    // Example: the path "/imageproxy/abc/thumb" splits into "", "imageproxy", "abc", "thumb", so
    // `at` is 1 and the id is "abc". The path is fully decoded, so percent escapes in the id are
    // decoded too.
    const QStringList components = url.path(QUrl::FullyDecoded).split(u'/');
    const qsizetype at = components.indexOf(QStringLiteral("imageproxy"));
    if (at < 0 || at + 1 >= components.size() || components[at + 1].isEmpty())
        return std::nullopt;
    return components[at + 1];
}

} // namespace MusicAssistantKit
