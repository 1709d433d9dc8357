/*
 * Builds the WelcomeSources callbacks that the welcome view reads and calls, plus two skin-folder
 * helpers for the launch. The default set reads and writes two keys in Support::Defaults and opens
 * folder panels with QFileDialog. Its observe hook turns Defaults::changed for those two keys into
 * refreshes. When the model has a SkinLibraryModel, useSkinLibrary() replaces the skins members
 * with calls on that model and chains its signals onto the existing observe hook. All the
 * callbacks capture the defaults by reference, so the defaults must outlive the returned sources.
 */
#include "ShellStandIns.h"

#include "PlayerModel.h"
// Skin library controller
#include "SkinLibraryModel.h"

#include "Support/Defaults.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>

namespace Tavlen {

namespace {

// A missing key and an empty stored string both give nullopt, so an empty value counts as no
// folder.
std::optional<QString> shellStoredText(const Support::Defaults& defaults, const QString& key)
{
    const QString value = defaults.stringValue(key).valueOr(QString());
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

// The two keys are spelt with different capitalisation, and they are matched exactly both when
// read and in the change filter.
const QString shellSkinsFolderKey = QStringLiteral("skinsFolderPath");
const QString shellMusicFolderKey = QStringLiteral("LibraryFolderPath");

} // namespace

// Skin library controller: the launch and the welcome window use the application's controller; a
// model over test fakes has none and keeps the stored-key stand-ins below.
void ShellStandIns::applyDefaultSkinsFolder(PlayerModel& model)
{
    // A model without a skin library model does nothing here.
    if (SkinLibraryModel* library = model.skinLibraryModel())
        library->applyDefaultFolderIfNeeded();
}

std::optional<QString> ShellStandIns::skinsFolder(PlayerModel& model)
{
    if (SkinLibraryModel* library = model.skinLibraryModel()) {
        const std::optional<QUrl> folder = library->folderURL();
        // The URL is turned into a local path and cleaned; for example, "/data/Skins/../Skins/"
        // becomes "/data/Skins".
        return folder ? std::optional<QString>(QDir::cleanPath(folder->toLocalFile())) : std::nullopt;
    }
    // Without a library model, the answer comes from the stored key.
    return shellStoredText(model.defaults(), shellSkinsFolderKey);
}

void ShellStandIns::useSkinLibrary(WelcomeSources& sources, SkinLibraryModel& library)
{
    // The callbacks may outlive the library; once it is gone they answer empty values and choosing
    // a folder does nothing.
    QPointer<SkinLibraryModel> held(&library);
    sources.skinsFolderPath = [held] { return held ? held->folderPath() : std::nullopt; };
    sources.skinsCountsText = [held] { return held ? held->countsText() : QString(); };
    sources.skinsErrorMessage = [held] { return held ? held->errorMessage() : std::nullopt; };
    sources.chooseSkinsFolder = [held] {
        if (held)
            held->chooseFolder();
    };
    // The previous observe hook is moved in and called first, so the music key's refreshes keep
    // working next to the library's signals.
    sources.observe = [held, others = std::move(sources.observe)](QObject* context, std::function<void()> changed) {
        if (others)
            others(context, changed);
        // If the library is gone when observe is called, only the earlier hook connects.
        if (!held)
            return;
        // Each signal is connected with the caller's context, so the connections end when that
        // context is destroyed.
        for (auto signal : {&SkinLibraryModel::folderPathChanged, &SkinLibraryModel::countsChanged,
                            &SkinLibraryModel::errorMessageChanged})
            QObject::connect(held.data(), signal, context, changed);
    };
}

WelcomeSources ShellStandIns::welcomeSources(PlayerModel& model)
{
    Support::Defaults& defaults = model.defaults();
    WelcomeSources sources;
    sources.skinsFolderPath = [&defaults] { return shellStoredText(defaults, shellSkinsFolderKey); };
    sources.skinsCountsText = [&defaults] {
        // The counts text is empty once a folder is stored, and a fixed prompt before that.
        return shellStoredText(defaults, shellSkinsFolderKey) ? QString() : QStringLiteral("No folder chosen");
    };
    sources.chooseSkinsFolder = [&defaults] {
        const QString folder = QFileDialog::getExistingDirectory(nullptr, QStringLiteral("Choose Folder"));
        // A cancelled panel returns an empty string, so nothing is stored.
        if (!folder.isEmpty())
            defaults.set(shellSkinsFolderKey, folder);
    };
    sources.musicFolder = [&defaults] { return shellStoredText(defaults, shellMusicFolderKey); };
    sources.musicPathText = [&defaults] {
        // Shows the stored path itself, or the prompt when no path is stored.
        return shellStoredText(defaults, shellMusicFolderKey).value_or(QStringLiteral("No folder chosen"));
    };
    sources.musicStatusText = [] { return QStringLiteral("Not indexed"); };
    sources.hasMusicFolder = [&defaults] { return shellStoredText(defaults, shellMusicFolderKey).has_value(); };
    // Only asks for a folder and stores nothing; an empty start leaves the panel's opening folder
    // to QFileDialog.
    sources.askForMusicFolder = [](const std::optional<QString>& startingAt) -> std::optional<QString> {
        const QString folder =
            QFileDialog::getExistingDirectory(nullptr, QStringLiteral("Choose Music Folder"), startingAt.value_or(QString()));
        return folder.isEmpty() ? std::nullopt : std::optional<QString>(folder);
    };
    // Stores the path as given; the Defaults::changed signal then reaches the observers through
    // observe.
    sources.chooseMusicFolder = [&defaults](const QString& path) { defaults.set(shellMusicFolderKey, path); };
    sources.observe = [&defaults](QObject* context, std::function<void()> changed) {
        QObject::connect(&defaults, &Support::Defaults::changed, context,
                         [changed = std::move(changed)](const QString& key) {
                             // Changes to any other key are ignored, so unrelated settings do not
                             // refresh the view.
                             if (key == shellSkinsFolderKey || key == shellMusicFolderKey)
                                 changed();
                         });
    };
    // Skin library controller
    if (SkinLibraryModel* library = model.skinLibraryModel())
        useSkinLibrary(sources, *library);
    return sources;
}

} // namespace Tavlen
