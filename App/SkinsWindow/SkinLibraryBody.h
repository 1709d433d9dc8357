// The library source of the Skins window: its own toolbar (the source picker, the search field
// "Search skins by name or readme" whose Return runs searchNow(), the "Status" filter menu
// ("skins.filter"), "Random" ("skins.random", enabled while canNavigate) and "Refresh"
// ("skins.refresh")), the content chosen by phase and items, a divider and the status bar
// ("skins.status": the count, the query's time, and while the skin library indexes a small
// spinner with its progress text or "Indexing…").
//
// Refresh indexes the skins folder (the skin library's rescan(); the grid reloads when the pass
// ends) so skins copied into it appear; without a skin library or a folder it only reloads the
// grid (indexDidChange()).
//
// Content: loaded with items → the grid; loaded, none, a search in force → "No results for
// “<text>”"; loaded, none, a status filter or a search too short to count → "No skins match";
// loaded, none, nothing filtered → "No skins yet"; any other phase → the status view.
//
// The body is on screen from a non-spontaneous show (then, queued, appeared()) to a
// non-spontaneous hide (disappeared()); minimising is neither.
//
// Main thread. The models outlive the body.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolBar;
class QToolButton;

namespace SkinBrowser {
class SkinBrowserModel;
}

namespace Tavlen {

class PlaceholderView;
class SkinBrowserStatusView;
class SkinGridView;
class SkinLibraryModel;
class SkinsSourcePicker;

class SkinLibraryBody final : public QWidget {
    Q_OBJECT

public:
    // `library` may be null (no indexing shown).
    SkinLibraryBody(SkinBrowser::SkinBrowserModel& model, SkinLibraryModel* library, SkinsSourcePicker* picker,
                    std::function<void()> openSettings, QWidget* parent = nullptr);

    QToolBar& toolBar() const { return *toolBar_; }
    QLineEdit& searchField() const { return *search_; }
    // The content shown now: the grid, the empty-state view or the status view.
    QWidget* content() const;
    SkinGridView& grid() const { return *grid_; }
    PlaceholderView& emptyView() const { return *empty_; }
    SkinBrowserStatusView& statusView() const { return *status_; }
    bool isOnScreen() const { return onScreen_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateContent();
    void refresh();
    void updateStatusBar();
    void followSearchText();
    void followFilter();

    SkinBrowser::SkinBrowserModel& model_;
    QPointer<SkinLibraryModel> library_;
    QToolBar* toolBar_;
    QLineEdit* search_;
    QToolButton* filterButton_;
    QActionGroup* filters_;
    QAction* random_;
    QAction* refresh_;
    QStackedWidget* contentStack_;
    SkinGridView* grid_;
    PlaceholderView* empty_;
    SkinBrowserStatusView* status_;
    QLabel* count_;
    QLabel* elapsed_;
    bool onScreen_ = false;
};

} // namespace Tavlen
