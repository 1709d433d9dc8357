// The desktop around the application: opening a file or address with its default handler, and the
// application's one file-information panel. Main thread.
#pragma once

#include "AudioCore/TrackInfo.h"

#include <QUrl>

namespace Tavlen {

class Workspace {
public:
    virtual ~Workspace() = default;

    virtual void openUrl(const QUrl& url) = 0;
    virtual void showFileInfo(const AudioCore::TrackInfo& info) = 0;
};

} // namespace Tavlen
