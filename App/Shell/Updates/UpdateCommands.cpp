/*
 * Owns one QAction as a child and binds it to the updater: its enabled state follows
 * canCheckForUpdatesChanged, and triggering it calls checkForUpdates. The updater is captured by
 * reference, so it must outlive this object.
 */
#include "UpdateCommands.h"

#include "Updates/SoftwareUpdater.h"

#include <QAction>
#include <QMenu>

namespace Tavlen {

UpdateCommands::UpdateCommands(SoftwareUpdater& updater, QObject* parent)
    : QObject(parent), checkForUpdates_(new QAction(QStringLiteral("Check for Updates…"), this))
{
    checkForUpdates_->setMenuRole(QAction::ApplicationSpecificRole);
    checkForUpdates_->setEnabled(updater.canCheckForUpdates());
    connect(&updater, &SoftwareUpdater::canCheckForUpdatesChanged, checkForUpdates_,
            [action = checkForUpdates_, &updater] { action->setEnabled(updater.canCheckForUpdates()); });
    connect(checkForUpdates_, &QAction::triggered, &updater, [&updater] { updater.checkForUpdates(); });
}

void UpdateCommands::addTo(QMenu& menu) const
{
    menu.addAction(checkForUpdates_);
}

} // namespace Tavlen
