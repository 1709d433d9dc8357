// fromRawValue<E>: the case of an enumeration with text raw values whose raw value is `raw`
// (compared case-sensitively), or nothing. Each such enumeration declares its own specialisation
// (in namespace Support) beside a rawValue(E) overload in its own namespace.
#pragma once

#include <QStringView>

#include <optional>

namespace Support {

template <typename Enum>
std::optional<Enum> fromRawValue(QStringView raw);

} // namespace Support
