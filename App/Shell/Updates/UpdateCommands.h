// The application menu's "Check for Updates…" item: it calls the updater's checkNow() and is
// enabled exactly while the updater's canCheckForUpdates mirror is true. The menus add the
// action where the application menu's standard items stand, right after "About Tavlen".
#pragma once

#include <QObject>

class QAction;
class QMenu;

namespace Tavlen {

class Updater;

class UpdateCommands : public QObject {
    Q_OBJECT

public:
    explicit UpdateCommands(Updater& updater, QObject* parent = nullptr);

    QAction* checkForUpdates() const { return checkForUpdates_; }
    // Appends the command to `menu`.
    void addTo(QMenu& menu) const;

private:
    QAction* checkForUpdates_;
};

} // namespace Tavlen
