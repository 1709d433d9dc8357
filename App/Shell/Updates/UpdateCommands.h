// The application menu's "Check for Updates…" item: it starts the updater's user check and is
// enabled exactly while the updater's canCheckForUpdates is true. The menus add the
// action where the application menu's standard items stand, right after "About Tavlen".
#pragma once

#include <QObject>

class QAction;
class QMenu;

namespace Tavlen {

class SoftwareUpdater;

class UpdateCommands : public QObject {
    Q_OBJECT

public:
    explicit UpdateCommands(SoftwareUpdater& updater, QObject* parent = nullptr);

    QAction* checkForUpdates() const { return checkForUpdates_; }
    // Appends the command to `menu`.
    void addTo(QMenu& menu) const;

private:
    QAction* checkForUpdates_;
};

} // namespace Tavlen
