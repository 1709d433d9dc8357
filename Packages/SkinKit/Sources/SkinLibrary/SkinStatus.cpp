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
    // Reached only for a value outside the enum, and gives an empty string.
    return {};
}

} // namespace SkinLibrary

namespace Support {

template <>
std::optional<SkinLibrary::SkinStatus> fromRawValue<SkinLibrary::SkinStatus>(QStringView raw)
{
    // An exact, case-sensitive match against each case's raw value, so "OK" or any unknown column
    // value gives none.
    for (SkinLibrary::SkinStatus status : allCases<SkinLibrary::SkinStatus>) {
        if (raw == SkinLibrary::rawValue(status))
            return status;
    }
    return std::nullopt;
}

} // namespace Support
