// The media kinds of the Music Assistant server's API. Their raw texts appear in item URIs, in
// arguments, and, with an "s" appended, in command paths ("music/albums/library_items").
#pragma once

#include "MusicAssistantKit/MARawValues.h"

namespace MusicAssistantKit {

enum class MAMediaKind { artist, album, track, playlist, radio };

// Every kind, in the order above.
inline constexpr std::array<MAMediaKind, 5> allMediaKinds{
    MAMediaKind::artist, MAMediaKind::album, MAMediaKind::track, MAMediaKind::playlist,
    MAMediaKind::radio};

QString rawValue(MAMediaKind kind);
template <>
std::optional<MAMediaKind> fromRawValue<MAMediaKind>(QStringView text);

} // namespace MusicAssistantKit
