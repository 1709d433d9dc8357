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
    return {};
}

template <>
std::optional<SkinIndexProgress::Phase> fromRawValue<SkinIndexProgress::Phase>(QStringView raw)
{
    for (SkinIndexProgress::Phase phase : allCases<SkinIndexProgress::Phase>) {
        if (raw == rawValue(phase))
            return phase;
    }
    return std::nullopt;
}

} // namespace SkinLibrary
