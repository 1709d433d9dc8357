/*
 * Builds one request for a single folder from an application-modal panel and awaits its answer,
 * turning it into one path or none.
 */
#include "Settings/ChooseMusicFolder.h"

#include "System/PanelService.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

namespace Tavlen {

namespace {

// The desktop's music folder, when it is there.
std::optional<QString> existingMusicLocation()
{
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    // Without a music location, or when that path is not an existing directory, the request gets
    // no start folder.
    if (music.isEmpty() || !QFileInfo(music).isDir())
        return std::nullopt;
    return music;
}

} // namespace

QCoro::Task<std::optional<QString>> chooseMusicFolder(PanelService& panels, std::optional<QString> startingAt)
{
    PanelRequest request;
    request.message = QCoreApplication::translate("LibrarySettingsView", "Choose your music folder");
    request.prompt = QCoreApplication::translate("LibrarySettingsView", "Choose");
    request.choosesFiles = false;
    request.choosesFolders = true;
    request.allowsMultiple = false;
    // A start folder the caller gives is used as it is, without checking that it still exists.
    request.startFolder = startingAt ? std::move(startingAt) : existingMusicLocation();
    request.applicationModal = true;
    auto opening = panels.open(std::move(request));
    const std::optional<QStringList> chosen = co_await std::move(opening);
    // An empty list or an empty first path counts as a cancel, so callers see either a non-empty
    // path or none.
    if (!chosen || chosen->isEmpty() || chosen->first().isEmpty())
        co_return std::nullopt;
    co_return chosen->first();
}

} // namespace Tavlen
