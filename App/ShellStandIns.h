// STAND-INS of the app shell, in one place: what the launch, the quit and the welcome window need
// of models that other work is building now (the skin library's default folder, the welcome
// window's models). Each function says what replaces it. The shell calls nothing else of these
// models.
//
// Main thread.
#pragma once

#include "Welcome/WelcomeSources.h"

#include <QString>

#include <optional>

namespace Tavlen {

class PlayerModel;

struct ShellStandIns {
    // SkinLibraryModel::applyDefaultFolderIfNeeded(): nothing yet.
    static void applyDefaultSkinsFolder(PlayerModel& model);
    // SkinLibraryModel::folderURL: the stored "skinsFolderPath".
    static std::optional<QString> skinsFolder(PlayerModel& model);
    // The welcome view's models, read from and written to the stored keys they own
    // ("skinsFolderPath", "LibraryFolderPath"); folder panels from QFileDialog.
    static WelcomeSources welcomeSources(PlayerModel& model);
};

} // namespace Tavlen
