// The two pieces of a file name the audio code reads: the name without its extension (a track's
// title) and the extension (the probe hint and the format label). The extension is what follows
// the last dot of the file name; a name whose only dot leads it (".hidden") has none.
#pragma once

#include <QString>

namespace AudioCore {

struct PathParts {
    static QString fileName(const QString& path);
    static QString stem(const QString& path);
    static QString extension(const QString& path);
};

} // namespace AudioCore
