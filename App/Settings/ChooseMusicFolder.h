// The open panel for choosing the music folder, shared by the Settings window's Library tab and
// the welcome window: one application-modal request for one folder ("Choose your music folder",
// prompt "Choose"), opened at `startingAt` when given, else at the desktop's music folder
// (XDG_MUSIC_DIR, QStandardPaths::MusicLocation) when that exists, else where the panel likes.
// Answers the chosen folder's path, or none when the user cancelled or the panel answered nothing.
// It neither checks nor stores the folder.
//
// Main thread; the task resumes there once the panel has closed.
#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace Tavlen {

class PanelService;

QCoro::Task<std::optional<QString>> chooseMusicFolder(PanelService& panels, std::optional<QString> startingAt);

} // namespace Tavlen
