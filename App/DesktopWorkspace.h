// The desktop as the player model reaches it: URLs open with the system's default handler; file
// information is logged until the application's file-information panel takes it. Main thread.
#pragma once

#include "Ports/Workspace.h"

namespace Tavlen {

class DesktopWorkspace final : public Workspace {
public:
    // Workspace
    void openUrl(const QUrl& url) override;
    void showFileInfo(const AudioCore::TrackInfo& info) override;
};

} // namespace Tavlen
