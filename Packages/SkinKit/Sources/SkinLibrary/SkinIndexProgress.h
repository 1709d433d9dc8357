// One progress report of a running index pass.
#pragma once

#include "Support/AllCases.h"
#include "Support/HashCombine.h"
#include "Support/RawValue.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

namespace SkinLibrary {

struct SkinIndexProgress {
    enum class Phase { scanning, indexing, pruning, hashing, done };

    Phase phase = Phase::scanning;
    qint64 changed = 0;    // files this pass has to read
    qint64 processed = 0;  // how many of those are done
    qint64 totalFiles = 0; // archive files found in the folder

    friend bool operator==(const SkinIndexProgress&, const SkinIndexProgress&) = default;
    friend size_t qHash(const SkinIndexProgress& p, size_t seed = 0)
    {
        return Support::hashFields(seed, static_cast<int>(p.phase), p.changed, p.processed, p.totalFiles);
    }
};

// "scanning", "indexing", "pruning", "hashing", "done".
QString rawValue(SkinIndexProgress::Phase phase);

inline size_t qHash(SkinIndexProgress::Phase phase, size_t seed = 0)
{
    return ::qHash(static_cast<int>(phase), seed);
}

} // namespace SkinLibrary

namespace Support {

template <>
std::optional<SkinLibrary::SkinIndexProgress::Phase>
fromRawValue<SkinLibrary::SkinIndexProgress::Phase>(QStringView raw);

template <>
inline constexpr std::array<SkinLibrary::SkinIndexProgress::Phase, 5> allCases<SkinLibrary::SkinIndexProgress::Phase>{
    SkinLibrary::SkinIndexProgress::Phase::scanning, SkinLibrary::SkinIndexProgress::Phase::indexing,
    SkinLibrary::SkinIndexProgress::Phase::pruning, SkinLibrary::SkinIndexProgress::Phase::hashing,
    SkinLibrary::SkinIndexProgress::Phase::done};

} // namespace Support
