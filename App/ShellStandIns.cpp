#include "ShellStandIns.h"

#include "PlayerModel.h"

#include "Support/Defaults.h"

#include <QFileDialog>

namespace Tavlen {

namespace {

std::optional<QString> shellStoredText(const Support::Defaults& defaults, const QString& key)
{
    const QString value = defaults.stringValue(key).valueOr(QString());
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

const QString shellSkinsFolderKey = QStringLiteral("skinsFolderPath");
const QString shellMusicFolderKey = QStringLiteral("LibraryFolderPath");

} // namespace

void ShellStandIns::applyDefaultSkinsFolder(PlayerModel&) {}

std::optional<QString> ShellStandIns::skinsFolder(PlayerModel& model)
{
    return shellStoredText(model.defaults(), shellSkinsFolderKey);
}

WelcomeSources ShellStandIns::welcomeSources(PlayerModel& model)
{
    Support::Defaults& defaults = model.defaults();
    WelcomeSources sources;
    sources.skinsFolderPath = [&defaults] { return shellStoredText(defaults, shellSkinsFolderKey); };
    sources.skinsCountsText = [&defaults] {
        return shellStoredText(defaults, shellSkinsFolderKey) ? QString() : QStringLiteral("No folder chosen");
    };
    sources.chooseSkinsFolder = [&defaults] {
        const QString folder = QFileDialog::getExistingDirectory(nullptr, QStringLiteral("Choose Folder"));
        if (!folder.isEmpty())
            defaults.set(shellSkinsFolderKey, folder);
    };
    sources.musicFolder = [&defaults] { return shellStoredText(defaults, shellMusicFolderKey); };
    sources.musicPathText = [&defaults] {
        return shellStoredText(defaults, shellMusicFolderKey).value_or(QStringLiteral("No folder chosen"));
    };
    sources.musicStatusText = [] { return QStringLiteral("Not indexed"); };
    sources.hasMusicFolder = [&defaults] { return shellStoredText(defaults, shellMusicFolderKey).has_value(); };
    sources.askForMusicFolder = [](const std::optional<QString>& startingAt) -> std::optional<QString> {
        const QString folder =
            QFileDialog::getExistingDirectory(nullptr, QStringLiteral("Choose Music Folder"), startingAt.value_or(QString()));
        return folder.isEmpty() ? std::nullopt : std::optional<QString>(folder);
    };
    sources.chooseMusicFolder = [&defaults](const QString& path) { defaults.set(shellMusicFolderKey, path); };
    sources.observe = [&defaults](QObject* context, std::function<void()> changed) {
        QObject::connect(&defaults, &Support::Defaults::changed, context,
                         [changed = std::move(changed)](const QString& key) {
                             if (key == shellSkinsFolderKey || key == shellMusicFolderKey)
                                 changed();
                         });
    };
    return sources;
}

} // namespace Tavlen
