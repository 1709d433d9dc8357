// A workspace that records the URLs and files opened, the files shown and the file information
// shown. A file open neither succeeds nor fails until the test calls the failure it keeps.
#pragma once

#include "PlayerModel/Workspace.h"

#include <QList>
#include <QStringList>

namespace TavlenTestSupport {

class FakeWorkspace final : public Tavlen::Workspace {
public:
    QList<QUrl> openedUrls;
    QStringList revealedFiles;
    QList<AudioCore::TrackInfo> shownInfos;

    void openUrl(const QUrl& url) override { openedUrls.append(url); }
    QStringList openedFiles;
    QList<std::function<void(const QString&)>> openFailures; // one per opened file
    void openFile(const QString& path, std::function<void(const QString&)> failed) override
    {
        openedFiles.append(path);
        openFailures.append(std::move(failed));
    }
    void revealFile(const QString& path) override { revealedFiles.append(path); }
    void showFileInfo(const AudioCore::TrackInfo& info) override { shownInfos.append(info); }

    // Menus and quit: "about", "terminate", in order.
    QStringList requests;
    void showAbout() override { requests << QStringLiteral("about"); }
    void requestTerminate() override { requests << QStringLiteral("terminate"); }
};

} // namespace TavlenTestSupport
