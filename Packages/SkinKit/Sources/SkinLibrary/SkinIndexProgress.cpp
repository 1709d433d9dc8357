// Raw values of SkinIndexProgress::Phase.
#include "SkinLibrary/SkinIndexProgress.h"

namespace SkinLibrary {

QString rawValue(SkinIndexProgress::Phase phase)
{
    using Phase = SkinIndexProgress::Phase;
    switch (phase) {
    case Phase::scanning: return QStringLiteral("scanning");
    case Phase::indexing: return QStringLiteral("indexing");
    case Phase::pruning: return QStringLiteral("pruning");
    case Phase::hashing: return QStringLiteral("hashing");
    case Phase::done: return QStringLiteral("done");
    }
    // Reached only for a value outside the five cases, which gives an empty text.
    return {};
}

} // namespace SkinLibrary

namespace Support {

template <>
std::optional<SkinLibrary::SkinIndexProgress::Phase>
fromRawValue<SkinLibrary::SkinIndexProgress::Phase>(QStringView raw)
{
    // The match compares against rawValue for each case, so the two directions cannot drift apart.
    // The comparison is case-sensitive: "Scanning" gives no phase.
    for (SkinLibrary::SkinIndexProgress::Phase phase : allCases<SkinLibrary::SkinIndexProgress::Phase>) {
        if (raw == SkinLibrary::rawValue(phase))
            return phase;
    }
    return std::nullopt;
}

} // namespace Support
