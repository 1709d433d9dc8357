// The one reader of whole decimal numbers in skin text files and the tools' arguments: ASCII digits
// only (no other script's digits, no blanks), overflow refused rather than wrapped.
#pragma once

#include <QStringView>

#include <cstdint>
#include <optional>

namespace SkinKit::DecimalNumber {

// One or more ASCII digits, within 2^64 − 1.
std::optional<std::uint64_t> digits(QStringView text);
// An optional "+" or "-", then digits, within a signed 64-bit integer.
std::optional<std::int64_t> signedInteger(QStringView text);
// An optional "+" (or "-" before a zero), then digits, within 2^64 − 1.
std::optional<std::uint64_t> unsignedInteger(QStringView text);

} // namespace SkinKit::DecimalNumber
