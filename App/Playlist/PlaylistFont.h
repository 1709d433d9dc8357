// The font of the playlist rows: the skin's font name from its pledit.txt, resolved once per name
// for the life of the process. A name counts as present when the font database lists the family,
// or when fontconfig (through Qt's font matching) resolves it to another family than an unknown
// name gets, so a metric alias such as "Arial" → Liberation Sans counts. A missing name falls back
// to "Arial" tried the same way, then to the system's general font. Every answer has pixel size 9
// (skin pixels, independent of the screen's DPI) and 0.5 px of absolute letter spacing.
//
// Main thread only: the cache has no lock.
#pragma once

#include <QFont>
#include <QString>

namespace Tavlen {

struct PlaylistFont {
    static constexpr int pixelSize = 9;
    static constexpr double letterSpacing = 0.5;

    // Never fails; the empty name included.
    static QFont font(const QString& name);
    // Whether the cache holds an entry for the name (tests check that a repeat is a hit).
    static bool isCached(const QString& name);
    // How many names were resolved (not answered from the cache) so far.
    static int resolutions();
};

} // namespace Tavlen
