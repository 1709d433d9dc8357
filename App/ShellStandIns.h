// STAND-INS of the app shell, in one place: what the launch, the quit and the welcome window need
// of models that other work is building now (the player model's first-run facts and quit stop,
// the skin library's default folder, the default skins folder's emptiness test, the queue
// autosaver, the Sendspin controller, the welcome window's models). Each function says what
// replaces it. The shell calls nothing else of these models.
//
// Main thread.
#pragma once

#include "Welcome/WelcomeSources.h"

#include "LibraryBrowser/FirstRunPolicy.h"
#include "Support/SharedCompletion.h"

#include <QString>

#include <optional>

namespace Tavlen {

class PlayerModel;

struct ShellStandIns {
    // PlayerModel::firstRunState(defaults): the facts as the stored keys give them.
    static LibraryBrowser::FirstRunState firstRunState(PlayerModel& model);
    // SkinLibraryModel::applyDefaultFolderIfNeeded(): nothing yet.
    static void applyDefaultSkinsFolder(PlayerModel& model);
    // SkinLibraryModel::folderURL: the stored "skinsFolderPath".
    static std::optional<QString> skinsFolder(PlayerModel& model);
    // DefaultSkinsFolder::hasNoSkins: no ".wsz" (any case) directly in the folder, or it cannot
    // be listed.
    static bool hasNoSkins(const QString& folder);
    // PlayerModel::stopPlaybackForQuit(): nothing to stop yet.
    static std::optional<Support::SharedCompletion<void>> stopPlaybackForQuit(PlayerModel& model);
    // queueAutosaver()->flush() and sendspinController()->shutdown(): nothing yet.
    static void flushQueue(PlayerModel& model);
    static void shutdownSendspin(PlayerModel& model);
    // The welcome view's models, read from and written to the stored keys they own
    // ("skinsFolderPath", "LibraryFolderPath"); folder panels from QFileDialog.
    static WelcomeSources welcomeSources(PlayerModel& model);
};

} // namespace Tavlen
