// The application's ordinary windows by identifier: "library" (960 × 600, "Library") and "skins"
// (920 × 640, "Skins"), each a QMainWindow with the application's menu bar, and the one Settings
// window. open(id) creates the window or raises and activates the one there is; windows are kept
// when closed, with objectName = identifier. Each new window is told through windowCreated before
// it first shows, so the shell can place it.
//
// The library, skins and settings views come from the factories the shell sets; without one a
// window holds an empty placeholder of its title and size.
//
// Main thread.
#pragma once

#include "AppMenus.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

namespace Tavlen {


class WindowRegistry final : public QObject {
    Q_OBJECT

public:
    explicit WindowRegistry(QObject* parent = nullptr);
    ~WindowRegistry() override;

    // The menus every new window gets: the menu bar (library, skins) and the shortcuts (all).
    void setMenus(AppMenus* menus) { menus_ = menus; }

    // Opens "library" or "skins"; an unknown identifier opens nothing and answers null.
    QWidget* open(const QString& id);
    // Shows the one Settings window (objectName "settings").
    QWidget* openSettings();
    // The window of an identifier ("settings" included); null before its first opening.
    QWidget* window(const QString& id) const;

    // Makes the view the "library" window holds, for that window; without it the window keeps
    // its placeholder.
    void setLibraryViewFactory(std::function<QWidget*(QWidget* window)> make) { makeLibraryView_ = std::move(make); }
    // Makes the view the "settings" window holds, for that window; without it the window stays
    // empty. The view sizes and titles the window itself.
    void setSettingsViewFactory(std::function<QWidget*(QWidget* window)> make) { makeSettingsView_ = std::move(make); }
    // Makes the view the "skins" window holds (null keeps the placeholder).
    void setSkinsViewFactory(std::function<QWidget*(QWidget* window)> make) { makeSkinsView_ = std::move(make); }

Q_SIGNALS:
    // A window was made and is about to show for the first time.
    void windowCreated(QWidget& window);

private:
    QWidget* make(const QString& id);
    void present(QWidget& window);

    QPointer<AppMenus> menus_;
    QHash<QString, QPointer<QWidget>> windows_;
    // The factories of the three windows' views.
    std::function<QWidget*(QWidget* window)> makeLibraryView_;
    std::function<QWidget*(QWidget* window)> makeSettingsView_;
    std::function<QWidget*(QWidget* window)> makeSkinsView_;
};

} // namespace Tavlen
