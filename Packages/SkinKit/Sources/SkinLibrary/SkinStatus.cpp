// Raw values of SkinStatus.
#include "SkinLibrary/SkinStatus.h"

namespace SkinLibrary {

QString rawValue(SkinStatus status)
{
    switch (status) {
    case SkinStatus::ok: return QStringLiteral("ok");
    case SkinStatus::partial: return QStringLiteral("partial");
    case SkinStatus::failed: return QStringLiteral("failed");
    }
    return {};
}

template <>
std::optional<SkinStatus> fromRawValue<SkinStatus>(QStringView raw)
{
    for (SkinStatus status : allCases<SkinStatus>) {
        if (raw == rawValue(status))
            return status;
    }
    return std::nullopt;
}

} // namespace SkinLibrary
