#include "UpdateCommands.h"

#include "Updates/Updater.h"

#include <QAction>
#include <QMenu>

namespace Tavlen {

UpdateCommands::UpdateCommands(Updater& updater, QObject* parent)
    : QObject(parent), checkForUpdates_(new QAction(QStringLiteral("Check for Updates…"), this))
{
    checkForUpdates_->setMenuRole(QAction::ApplicationSpecificRole);
    checkForUpdates_->setEnabled(updater.canCheckForUpdates());
    connect(&updater, &Updater::canCheckForUpdatesChanged, checkForUpdates_,
            [action = checkForUpdates_, &updater] { action->setEnabled(updater.canCheckForUpdates()); });
    connect(checkForUpdates_, &QAction::triggered, &updater, [&updater] { updater.checkNow(); });
}

void UpdateCommands::addTo(QMenu& menu) const
{
    menu.addAction(checkForUpdates_);
}

} // namespace Tavlen
