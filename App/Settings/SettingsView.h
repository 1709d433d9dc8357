// The Settings window's content: a tab view with Library, Music Assistant, Skins and Updates.
// Every page is built with the view and kept. The host window keeps one size on every tab: as tall
// as the tallest page (recomputed on every tab change and every layout request of a page), a
// shorter page standing at the top; a page taller than the room the screen leaves scrolls. The
// window, frame included, stays on its screen's available area as it grows: it moves up as far
// as it has room, and past that the page scrolls. The content is 480 px wide.
//
// The selected tab is read from "settingsSelectedTab" at construction and again on every change
// of that key (absent, not text or an unknown text: Library), so writing the key and then opening
// Settings shows that tab also when the window is open already. Only the user's choice of a tab
// writes the key. The view titles its host window after the current tab as settings ("Library —
// Tavlen Settings"). Tab goes
// through the tab bar and the page shown in reading order (pages are built on first use, so Qt's
// own chain would put a later page's fields after everything else).
//
// Main thread. The environment's objects outlive the view.
#pragma once

#include "Settings/SettingsEnvironment.h"
#include "Settings/SettingsTab.h"

#include <QWidget>

class QScrollArea;
class QTabWidget;

namespace Tavlen {

class SettingsView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int contentWidth = 480;

    SettingsView(const SettingsEnvironment& environment, QWidget* parent = nullptr);
    ~SettingsView() override;

    SettingsTab currentTab() const;
    QTabWidget* tabs() const { return tabs_; }
    // The tab's page once built; null before its first selection.
    QWidget* page(SettingsTab tab) const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tab in reading order: the tab bar, then the page shown.
    bool focusNextPrevChild(bool next) override;

private:
    void readStoredTab();
    void showTab(SettingsTab tab);
    void currentChanged(int index);
    void build(SettingsTab tab);
    QWidget* make(SettingsTab tab);
    void scheduleFit();
    void fitHost();
    // Lays the pages, the tabs and the host out again for the page room as it is.
    void measure();

    SettingsEnvironment environment_;
    QTabWidget* tabs_;
    QList<QScrollArea*> holders_;
    QList<QWidget*> pages_;
    // The height a page may take before it scrolls.
    static constexpr int minimumPageRoom = 200;
    int pageRoom_ = QWIDGETSIZE_MAX;
    bool programmatic_ = false;
    bool fitPending_ = false;
};

} // namespace Tavlen
