// A workspace that records the URLs opened and the file information shown.
#pragma once

#include "Ports/Workspace.h"

#include <QList>

namespace TavlenTestSupport {

class FakeWorkspace final : public Tavlen::Workspace {
public:
    QList<QUrl> openedUrls;
    QList<AudioCore::TrackInfo> shownInfos;

    void openUrl(const QUrl& url) override { openedUrls.append(url); }
    void showFileInfo(const AudioCore::TrackInfo& info) override { shownInfos.append(info); }
};

} // namespace TavlenTestSupport
