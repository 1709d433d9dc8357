// The museum source of the Skins window: its own toolbar (the source picker, the search field
// "Search the Winamp Skin Museum" bound two-way to searchText, Return → searchNow(), "Refresh"
// "skins.museum.refresh" → reload()), the museum status view, a divider and the status bar
// ("skins.museum.status": "Skins from <host>" and, with a total, " · <total> skins" grouped in the
// user's locale; "Offline, showing cached results" while the page came from the cache; the skin
// library's indexing spinner and text).
//
// On screen from a non-spontaneous show to a non-spontaneous hide, as the library body: on each
// appearance the model's showsNSFW is set to the stored "museumShowsNSFW" when they differ, then
// appeared(); while on screen a change of that key is followed; leaving calls disappeared().
//
// Main thread. The models and the defaults outlive the view.
#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QToolBar;

namespace Support {
class Defaults;
}

namespace SkinBrowser {
class MuseumBrowserModel;
}

namespace Tavlen {

class MuseumStatusView;
class PlayerModel;
class SkinLibraryModel;
class SkinsSourcePicker;

class MuseumModeView final : public QWidget {
    Q_OBJECT

public:
    MuseumModeView(PlayerModel& player, SkinBrowser::MuseumBrowserModel& model, SkinLibraryModel* library,
                   Support::Defaults& defaults, SkinsSourcePicker* picker, QWidget* parent = nullptr);

    // "Skins from <host>[ · <total> skins]".
    static QString sourceLine(const QString& host, std::optional<qint64> total);

    QToolBar& toolBar() const { return *toolBar_; }
    QLineEdit& searchField() const { return *search_; }
    MuseumStatusView& statusView() const { return *status_; }
    bool isOnScreen() const { return onScreen_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void appear();
    void applyStoredNSFW();
    void updateStatusBar();

    SkinBrowser::MuseumBrowserModel& model_;
    Support::Defaults& defaults_;
    QToolBar* toolBar_;
    QLineEdit* search_;
    MuseumStatusView* status_;
    QLabel* source_;
    QLabel* cached_;
    bool onScreen_ = false;
};

} // namespace Tavlen
