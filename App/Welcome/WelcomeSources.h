// What the welcome view reads and drives beyond the player model: the skin library's folder and
// index texts, the music-folder settings model, the library fallback's source choice and the
// Music Assistant selection's status line. Those models are not the player model's yet, so the
// view takes them as functions; the application fills them (see AppDelegate) and tests record.
// An empty function reads as nothing and does nothing.
//
// Main thread.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace Tavlen {

struct WelcomeSources {
    // Skins
    std::function<std::optional<QString>()> skinsFolderPath;
    std::function<QString()> skinsCountsText;
    std::function<std::optional<QString>()> skinsErrorMessage;
    std::function<void()> chooseSkinsFolder;
    // Music folder
    std::function<QString()> musicPathText;
    std::function<QString()> musicStatusText;
    std::function<bool()> musicIsFailed;
    std::function<bool()> hasMusicFolder;
    std::function<std::optional<QString>()> musicFolder;
    std::function<void()> musicAppeared;
    std::function<void()> musicDisappeared;
    // The folder panel, starting at a folder; none when cancelled.
    std::function<std::optional<QString>(const std::optional<QString>& startingAt)> askForMusicFolder;
    std::function<void(const QString& path)> chooseMusicFolder;
    // The library fallback: the user picked a library source.
    std::function<void(const QString& source)> selectLibrarySource;
    // Music Assistant selection's status; none when it has nothing to say.
    std::function<std::optional<QString>()> selectionStatusText;
    // Calls `changed` whenever any value above changes, for as long as `context` lives.
    std::function<void(QObject* context, std::function<void()> changed)> observe;
};

} // namespace Tavlen
