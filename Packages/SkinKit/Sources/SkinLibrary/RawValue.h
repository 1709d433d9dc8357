// fromRawValue<E>: the case of a skin library enumeration with text raw values whose raw value
// is `raw` (compared case-sensitively), or nothing. Each such enumeration defines its own
// specialisation beside a rawValue(E) overload.
#pragma once

#include <QStringView>

#include <optional>

namespace SkinLibrary {

template <typename Enum>
std::optional<Enum> fromRawValue(QStringView raw);

} // namespace SkinLibrary
