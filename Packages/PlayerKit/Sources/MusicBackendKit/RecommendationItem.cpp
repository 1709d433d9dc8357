/*
 * Answers each recommendation query by visiting the variant, with one handler per case or one
 * generic handler shared by the four library records. Other is answered from its own fields, so a
 * bare reference still yields an identity, title, subtitle, kind and artwork for its tile.
 */
#include "MusicBackendKit/RecommendationItem.h"

namespace MusicBackendKit {

namespace {

// Merges several lambdas into one visitor so std::visit calls the handler matching the held case;
// the deduction guide below lets it be built directly from lambdas.
template <typename... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
template <typename... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

} // namespace

QString RecommendationItem::id() const
{
    // The exact Other overload is chosen over the generic lambda, so Other yields its uri while
    // the four record types yield their id's raw value.
    return std::visit(Overloaded{[](const Other& o) { return o.uri; },
                                 [](const auto& record) { return record.id.rawValue; }},
                      value);
}

std::optional<MediaID> RecommendationItem::mediaID() const
{
    return std::visit(Overloaded{[](const Other& o) -> std::optional<MediaID> {
                                     // With no known kind no MediaID can be formed, so the result
                                     // is empty even though id() still returns the uri.
                                     if (!o.kind)
                                         return std::nullopt;
                                     return MediaID(*o.kind, o.uri);
                                 },
                                 [](const auto& record) -> std::optional<MediaID> {
                                     return record.id;
                                 }},
                      value);
}

QString RecommendationItem::name() const
{
    return std::visit(Overloaded{[](const LibraryArtist& a) { return a.name; },
                                 [](const LibraryAlbum& a) { return a.title; },
                                 [](const LibraryTrack& t) { return t.title; },
                                 [](const LibraryPlaylist& p) { return p.name; },
                                 [](const Other& o) { return o.name; }},
                      value);
}

QString RecommendationItem::subtitle() const
{
    return std::visit(
        Overloaded{[](const LibraryArtist&) { return QStringLiteral("Artist"); },
                   [](const LibraryAlbum& a) { return a.artistName.value_or(QStringLiteral("Album")); },
                   [](const LibraryTrack& t) { return t.artistName; },
                   [](const LibraryPlaylist&) { return QStringLiteral("Playlist"); },
                   [](const Other& o) {
                       if (o.subtitle)
                           return *o.subtitle;
                       if (!o.kind)
                           return QString();
                       // Upper-cases only the first character of the kind word and leaves the rest
                       // unchanged.
                       QString word = o.kind->rawValue();
                       word[0] = word[0].toUpper();
                       return word;
                   }},
        value);
}

std::optional<MediaKind> RecommendationItem::kind() const
{
    return std::visit(
        Overloaded{[](const LibraryArtist&) -> std::optional<MediaKind> { return MediaKind::artist; },
                   [](const LibraryAlbum&) -> std::optional<MediaKind> { return MediaKind::album; },
                   [](const LibraryTrack&) -> std::optional<MediaKind> { return MediaKind::track; },
                   [](const LibraryPlaylist&) -> std::optional<MediaKind> {
                       return MediaKind::playlist;
                   },
                   [](const Other& o) { return o.kind; }},
        value);
}

std::optional<ArtworkRef> RecommendationItem::artwork() const
{
    // Every case has a field named artwork, so one generic lambda serves all five.
    return std::visit([](const auto& payload) { return payload.artwork; }, value);
}

} // namespace MusicBackendKit
