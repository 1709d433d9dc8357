// The two sources of the Skins window, with the raw values the window stores under "skins.source"
// and the titles its picker shows: library ("library", "Library"), museum ("museum", "Museum"),
// in picker order. The player model's pendingSkinsSource says which one the window shows when it
// next opens.
#pragma once

#include <QString>

#include <array>
#include <optional>

namespace Tavlen {

enum class SkinsSource { library, museum };

inline constexpr std::array<SkinsSource, 2> allSkinsSources{SkinsSource::library, SkinsSource::museum};

QString rawValue(SkinsSource source);
QString title(SkinsSource source);
// The source of exactly that raw value; none for anything else ("MUSEUM" included).
std::optional<SkinsSource> skinsSourceFromRawValue(const QString& raw);

} // namespace Tavlen
