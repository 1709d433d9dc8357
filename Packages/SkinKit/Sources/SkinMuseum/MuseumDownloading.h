// What the museum grid asks of the downloader: put a museum skin into the skins folder.
#pragma once

#include "SkinMuseum/MuseumDownloadResult.h"
#include "SkinMuseum/MuseumSkin.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace SkinMuseum {

class MuseumDownloading {
public:
    // Takes the lower-case hex SHA-256 of the downloaded bytes; answers the absolute path of a
    // local copy with that content, or nothing. May throw; its errors reach the caller unchanged.
    using ExistingLookup = std::function<QCoro::Task<std::optional<QString>>(QString sha256)>;

    virtual ~MuseumDownloading() = default;

    // Downloads `skin` into "Museum" inside `skinsFolder` (an absolute path). `existing` is
    // called on the calling thread (the main thread).
    virtual QCoro::Task<MuseumDownloadResult> download(MuseumSkin skin, QString skinsFolder,
                                                       ExistingLookup existing) = 0;
};

} // namespace SkinMuseum
