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
// Skin library controller
class SkinLibraryModel;

struct ShellStandIns {
    // Skin library controller: SkinLibraryModel::applyDefaultFolderIfNeeded() of the model's
    // controller; nothing over test fakes.
    static void applyDefaultSkinsFolder(PlayerModel& model);
    // Skin library controller: the controller's folderURL as a path; over test fakes the stored
    // "skinsFolderPath".
    static std::optional<QString> skinsFolder(PlayerModel& model);
    // Skin library controller: the welcome view's skins folder, counts text, error, folder panel
    // and change signals from the controller; the other members keep their functions.
    static void useSkinLibrary(WelcomeSources& sources, SkinLibraryModel& library);
    // The welcome view's models, read from and written to the stored keys they own
    // ("skinsFolderPath", "LibraryFolderPath"); folder panels from QFileDialog.
    static WelcomeSources welcomeSources(PlayerModel& model);
};

} // namespace Tavlen
