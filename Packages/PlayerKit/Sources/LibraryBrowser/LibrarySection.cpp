/*
 * Maps each library section to its lowercase name and back, through one fixed list of all six
 * sections.
 */
#include "LibraryBrowser/LibrarySection.h"

namespace LibraryBrowser::LibrarySections {

const std::array<LibrarySection, 6>& allCases()
{
    // Built once; this order is the order allCases() gives every caller, and the order
    // fromRawValue() searches.
    static const std::array<LibrarySection, 6> cases{
        LibrarySection::artists,  LibrarySection::albums,    LibrarySection::playlists,
        LibrarySection::discover, LibrarySection::favorites, LibrarySection::radio,
    };
    return cases;
}

QString rawValue(LibrarySection section)
{
    switch (section) {
    case LibrarySection::artists: return QStringLiteral("artists");
    case LibrarySection::albums: return QStringLiteral("albums");
    case LibrarySection::playlists: return QStringLiteral("playlists");
    case LibrarySection::discover: return QStringLiteral("discover");
    case LibrarySection::favorites: return QStringLiteral("favorites");
    case LibrarySection::radio: return QStringLiteral("radio");
    }
    // Reached only for a value outside the six enumerators, which gets an empty name.
    return {};
}

std::optional<LibrarySection> fromRawValue(const QString& raw)
{
    // Linear, case-sensitive comparison with every name: "Albums" finds nothing.
    for (LibrarySection section : allCases())
        if (rawValue(section) == raw)
            return section;
    return std::nullopt;
}

} // namespace LibraryBrowser::LibrarySections
