// What a playlist entry says about the file it names: the display text of an M3U "#EXTINF" line
// or of a PLS TitleN key, and the entry's length. Attached by playlist expansion to every file
// taken out of a playlist (even with both fields absent); used to fill gaps in a file's tags.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace AudioCore {

struct PlaylistHint {
    std::optional<QString> title;
    std::optional<int64_t> duration; // whole seconds

    bool operator==(const PlaylistHint&) const = default;
};

} // namespace AudioCore
