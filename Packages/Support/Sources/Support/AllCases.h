// allCases<E>: every case of a case-iterable enumeration, in declaration order.
// Each such enumeration specialises the variable next to its own declaration, for example
//   namespace Support {
//   template <> inline constexpr std::array<Menu, 5> allCases<Menu>{...};
//   }
#pragma once

#include <array>

namespace Support {

template <typename Enum>
inline constexpr std::array<Enum, 0> allCases{};

} // namespace Support
