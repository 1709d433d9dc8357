// How the library grid asks for thumbnails, so that it runs against the application's adapter
// over the thumbnail cache or a test double alike.
//
// Both requirements are called on the main thread, never throw, and resume their awaiter there.
#pragma once

#include "Support/CancellationToken.h"

#include "SkinLibrary/SkinRecord.h"

#include <QCoroTask>
#include <QImage>
#include <QString>

#include <optional>

namespace SkinBrowser {

class SkinThumbnailProviding {
public:
    virtual ~SkinThumbnailProviding() = default;

    // The thumbnail of `record`, whose archive is at the absolute `path`; nothing when there is
    // none. `token` is cancelled when the grid no longer needs the answer (its row left the view);
    // the provider may then end early and answer nothing.
    virtual QCoro::Task<std::optional<QImage>> thumbnail(SkinLibrary::SkinRecord record, QString path,
                                                         Support::CancellationToken token) = 0;

    // Drops what is kept for the content hash (a skin that left the index). Does nothing unless
    // overridden.
    virtual QCoro::Task<void> remove(QString hash);
};

} // namespace SkinBrowser
