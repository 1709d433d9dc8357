/*
 * Maps one recommendation item to the values LibraryRowDelegate paints: its name for display and
 * accessibility, its subtitle as a secondary detail line, its artwork reference and the fixed
 * artwork side, and a symbol name and a word chosen from its optional media kind. kindSymbol and
 * kindWord share one fallback, the dashed question mark and "item", for a missing kind.
 */
#include "DiscoverItemRow.h"

#include "LibraryRowDelegate.h"

namespace Tavlen::DiscoverItemRow {

using MusicBackendKit::MediaKind;

QString kindSymbol(const MusicBackendKit::RecommendationItem& item)
{
    const auto kind = item.kind();
    if (!kind)
        return QStringLiteral("questionmark.square.dashed");
    switch (*kind) {
    case MediaKind::artist:
        return QStringLiteral("music.mic");
    case MediaKind::album:
        return QStringLiteral("square.stack");
    case MediaKind::track:
        return QStringLiteral("music.note");
    case MediaKind::playlist:
        return QStringLiteral("music.note.list");
    case MediaKind::radio:
        return QStringLiteral("antenna.radiowaves.left.and.right");
    }
    // Reached for a kind value outside the five cases, giving the same result as no kind.
    return QStringLiteral("questionmark.square.dashed");
}

QString kindWord(const MusicBackendKit::RecommendationItem& item)
{
    const auto kind = item.kind();
    if (!kind)
        return QStringLiteral("item");
    switch (*kind) {
    case MediaKind::artist:
        return QStringLiteral("artist");
    case MediaKind::album:
        return QStringLiteral("album");
    case MediaKind::track:
        return QStringLiteral("track");
    case MediaKind::playlist:
        return QStringLiteral("playlist");
    case MediaKind::radio:
        return QStringLiteral("radio");
    }
    return QStringLiteral("item");
}

QVariant data(const MusicBackendKit::RecommendationItem& item, int role)
{
    switch (role) {
    case Qt::DisplayRole:
        return item.name();
    case Qt::AccessibleTextRole:
        return item.name();
    case Qt::AccessibleDescriptionRole:
    // The accessible description and the custom word role share one value, so assistive tools read
    // the kind word.
    case KindWordRole:
        return kindWord(item);
    case KindSymbolRole:
    case LibraryRowDelegate::TrailingSymbolRole:
        return kindSymbol(item);
    case LibraryRowDelegate::ArtworkSideRole:
        return artworkSide;
    case LibraryRowDelegate::ArtworkRefRole: {
        const auto artwork = item.artwork();
        // Without artwork the role is an invalid QVariant rather than an empty reference.
        return artwork ? QVariant(artwork->rawValue) : QVariant();
    }
    case LibraryRowDelegate::DetailRole:
        // A single secondary-styled part built from the subtitle.
        return LibraryRowDelegate::detailValue({{item.subtitle(), LibraryRowDelegate::Style::secondary, false}});
    default:
        return {};
    }
}

} // namespace Tavlen::DiscoverItemRow
