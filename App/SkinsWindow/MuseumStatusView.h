// The museum source's changing part: while no skins folder is chosen, the folder prompt
// ("folder.badge.questionmark", "Choose a skins folder to download skins. Downloads go to its
// Museum folder.", "Choose Skins Folder…" "skins.museum.chooseFolder" → chooseFolder(); padding
// 12/8) and a divider; then the content by phase: idle or loading → "Loading the Skin Museum…";
// loaded with items → the grid; loaded, none → "No skins" (no search text) or "No results for
// “<text>”"; offline → "The Skin Museum can't be reached", failed → "The Skin Museum failed to
// load", each with its message and "Retry" ("skins.museum.retry") → reload().
//
// Main thread. The models outlive the view.
#pragma once

#include <QPointer>
#include <QWidget>

class QStackedWidget;

namespace SkinBrowser {
class MuseumBrowserModel;
}

namespace Tavlen {

class MuseumGridView;
class PlaceholderView;
class PlayerModel;
class ProgressView;
class SkinLibraryModel;

class MuseumStatusView final : public QWidget {
    Q_OBJECT

public:
    MuseumStatusView(PlayerModel& player, SkinBrowser::MuseumBrowserModel& model, SkinLibraryModel* library,
                     QWidget* parent = nullptr);

    QWidget& folderPrompt() const { return *prompt_; }
    QWidget* content() const;
    MuseumGridView& grid() const { return *grid_; }
    PlaceholderView& notice() const { return *notice_; }
    ProgressView& loading() const { return *loading_; }

private:
    void updateContent();
    void updatePrompt();

    SkinBrowser::MuseumBrowserModel& model_;
    QPointer<SkinLibraryModel> library_;
    QWidget* prompt_;
    QWidget* promptDivider_;
    QStackedWidget* stack_;
    ProgressView* loading_;
    MuseumGridView* grid_;
    PlaceholderView* notice_;
};

} // namespace Tavlen
