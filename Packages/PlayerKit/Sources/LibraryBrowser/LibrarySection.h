// The browsable sections of the library window, in the order of allCases(). The raw value of a
// section is its name.
#pragma once

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

namespace LibraryBrowser {

enum class LibrarySection { artists, albums, playlists, discover, favorites, radio };

namespace LibrarySections {

const std::array<LibrarySection, 6>& allCases();
QString rawValue(LibrarySection section);
// The section named exactly `raw`, or nothing.
std::optional<LibrarySection> fromRawValue(const QString& raw);

} // namespace LibrarySections

inline size_t qHash(LibrarySection section, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(section), seed);
}

} // namespace LibraryBrowser
