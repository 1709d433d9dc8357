/*
 * Builds the Skins menu's shared actions once, in menu order, and keeps the three navigation steps
 * enabled in line with the library browser's canNavigate. Each action is owned by this object;
 * makeMenu() only adds the same actions to a new menu, so every menu built from it shows one set
 * of actions and one enabled state.
 */
#include "SkinsCommands.h"

#include "Controllers/SkinBrowsers.h"
#include "PlayerModel/PlayerModel.h"
#include "SkinBrowser/SkinBrowserModel.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

namespace Tavlen {

SkinsCommands::SkinsCommands(PlayerModel& model, std::function<void(const QString&)> openWindow, QObject* parent)
    : QObject(parent), model_(model), openWindow_(std::move(openWindow))
{
    add(QStringLiteral("Skin Library\u2026"), QKeySequence(Qt::CTRL | Qt::Key_K), [this] {
        if (openWindow_)
            openWindow_(QStringLiteral("skins"));
    });
    // A null entry marks the separator: makeMenu() turns it into one and actions() skips it.
    items_.append(nullptr);
    steps_ << add(QStringLiteral("Next Skin"), QKeySequence(Qt::CTRL | Qt::Key_BracketRight),
                  [this] { model_.skinBrowsers().skinBrowser().next(); });
    steps_ << add(QStringLiteral("Previous Skin"), QKeySequence(Qt::CTRL | Qt::Key_BracketLeft),
                  [this] { model_.skinBrowsers().skinBrowser().previous(); });
    steps_ << add(QStringLiteral("Random Skin"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R),
                  [this] { model_.skinBrowsers().skinBrowser().random(); });
    // Enablement follows canNavigate live; the refresh() right after sets the state before any
    // change has been signalled.
    connect(&model_.skinBrowsers().skinBrowser(), &SkinBrowser::SkinBrowserModel::canNavigateChanged, this, &SkinsCommands::refresh);
    refresh();
}

QAction* SkinsCommands::add(const QString& title, const QKeySequence& shortcut, std::function<void()> run)
{
    auto* action = new QAction(title, this);
    action->setShortcut(shortcut);
    // The application-wide context lets the shortcut fire from any window, whichever menu or
    // window holds the action.
    action->setShortcutContext(Qt::ApplicationShortcut);
    connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    items_.append(action);
    return action;
}

QMenu* SkinsCommands::makeMenu(QWidget* parent)
{
    auto* menu = new QMenu(QStringLiteral("Skins"), parent);
    for (QAction* action : std::as_const(items_)) {
        if (action)
            menu->addAction(action);
        else
            menu->addSeparator();
    }
    // Each menu re-reads canNavigate just before it opens.
    connect(menu, &QMenu::aboutToShow, this, &SkinsCommands::refresh);
    return menu;
}

QList<QAction*> SkinsCommands::actions() const
{
    QList<QAction*> all;
    for (QAction* action : items_) {
        if (action)
            all << action;
    }
    return all;
}

void SkinsCommands::refresh()
{
    const bool enabled = model_.skinBrowsers().skinBrowser().canNavigate();
    for (QAction* step : std::as_const(steps_))
        step->setEnabled(enabled);
}

} // namespace Tavlen
