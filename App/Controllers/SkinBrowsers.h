// The Skins window's two grid models, as the application shares them: the library grid's, made at
// once, and the museum grid's, made the first time it is asked for (the museum's client and
// caches cost nothing until then). The shell hands in how each is made; this object hands them a
// way to apply a skin, which it reports as skinChosen(path) for the player model to load.
//
// Also here: moving a downloaded museum skin to the trash, which only the library grid may do,
// and only inside the skins folder.
//
// Main thread.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace SkinBrowser {
class MuseumBrowserModel;
class SkinBrowserModel;
}

namespace Tavlen {

class SkinLibraryModel;

class SkinBrowsers final : public QObject {
    Q_OBJECT

public:
    using Apply = std::function<void(const QString& path)>;
    using MakeSkinBrowser = std::function<std::shared_ptr<SkinBrowser::SkinBrowserModel>(Apply apply)>;
    // The museum grid refreshes the library grid after it indexes a download, while this object
    // is there.
    using MakeMuseumBrowser =
        std::function<std::shared_ptr<SkinBrowser::MuseumBrowserModel>(Apply apply, QPointer<SkinBrowsers> browsers)>;

    SkinBrowsers(std::weak_ptr<SkinLibraryModel> skinLibrary, const MakeSkinBrowser& makeSkinBrowser,
                 MakeMuseumBrowser makeMuseumBrowser, QObject* parent = nullptr);
    ~SkinBrowsers() override;

    SkinBrowser::SkinBrowserModel& skinBrowser() const { return *skinBrowser_; }
    SkinBrowser::MuseumBrowserModel& museumBrowser();
    bool museumBrowserCreated() const { return museumBrowser_ != nullptr; }
    // Both grids read the index again; the museum's only once it exists.
    void indexDidChange();
    // Moves a downloaded museum skin inside the skins folder to the trash through the library
    // grid; anything else sets its trash error "“<name>” is not in the skins folder.".
    void trashDownloadedMuseumSkin(const QString& path);

    static QString museumShowsNSFWKey() { return QStringLiteral("museumShowsNSFW"); }
    // The skins folder as a clean absolute path; none while no folder is chosen or the library is
    // gone.
    static std::optional<QString> skinsFolder(const std::weak_ptr<SkinLibraryModel>& skinLibrary);

Q_SIGNALS:
    // A grid applies the skin at `path`.
    void skinChosen(const QString& path);

private:
    Apply apply();

    std::weak_ptr<SkinLibraryModel> skinLibrary_;
    std::shared_ptr<SkinBrowser::SkinBrowserModel> skinBrowser_;
    MakeMuseumBrowser makeMuseumBrowser_;
    std::shared_ptr<SkinBrowser::MuseumBrowserModel> museumBrowser_;
};

} // namespace Tavlen
