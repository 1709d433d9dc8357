// What a museum cell's main action did: applied a skin the library already holds (applied),
// started its download (started), nothing because its download is running (busy), or nothing
// because no skins folder is chosen (needsFolder).
#pragma once

#include <QHashFunctions>

namespace SkinBrowser {

enum class MuseumPrimaryActionResult { applied, started, busy, needsFolder };

inline size_t qHash(MuseumPrimaryActionResult result, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(result), seed);
}

} // namespace SkinBrowser
