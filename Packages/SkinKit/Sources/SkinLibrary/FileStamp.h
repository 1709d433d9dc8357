// What the folder scanner knows of one archive file without reading it.
#pragma once

#include "Support/HashCombine.h"

#include <QString>
#include <QtGlobal>

namespace SkinLibrary {

struct FileStamp {
    QString path;       // relative to the skins folder, "/" between components
    qint64 size = 0;    // bytes
    double mtime = 0;   // content modification time, seconds since 1970 UTC (0 when unknown)

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
    friend size_t qHash(const FileStamp& s, size_t seed = 0)
    {
        return Support::hashFields(seed, s.path, s.size, s.mtime);
    }
};

} // namespace SkinLibrary
