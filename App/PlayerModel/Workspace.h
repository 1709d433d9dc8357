// The desktop around the application: opening a file or address with its default handler, showing
// a file in the file manager, the application's one file-information panel, its About box and
// terminate request.
// Main thread.
#pragma once

#include "AudioCore/TrackInfo.h"

#include <QUrl>

#include <functional>

namespace Tavlen {

class Workspace {
public:
    virtual ~Workspace() = default;

    virtual void openUrl(const QUrl& url) = 0;
    // Opens a local file (an absolute path) with the default application for its type; `failed`
    // is called later, on the main thread, with a short reason for the log when none could be
    // started. Nothing is called after an application started.
    virtual void openFile(const QString& path, std::function<void(const QString& reason)> failed) = 0;
    // Shows the file (an absolute path) in the file manager, selected where the file manager can.
    virtual void revealFile(const QString& path) = 0;
    virtual void showFileInfo(const AudioCore::TrackInfo& info) = 0;

    // Menus and quit
    // The toolkit's standard About box.
    virtual void showAbout() = 0;
    // The application's terminate request; its quit sequence takes over.
    virtual void requestTerminate() = 0;
};

} // namespace Tavlen
