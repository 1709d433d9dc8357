/*
 * Builds six menus once, in the constructor, from the player model's commands and the shell's
 * callbacks, then hands the same actions out as menu bars, as a flat list for windows, or looked
 * up by shown title. Items made here go through add, which gives each an application-wide
 * shortcut. After an item's command runs, add calls followChecks, so the two checkable Window
 * items show the window state's flags. Playback and Skins come from command objects that are Qt
 * children of this object, while unique pointers own the menus themselves.
 */
#include "AppMenus.h"

#include "PlaybackCommands.h"
#include "PlayerModel/PlayerModel.h"
#include "PlayerModel/WindowState.h"
#include "SkinsWindow/SkinsCommands.h"
#include "Widgets/MenuMnemonics.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

namespace Tavlen {

namespace {

// An empty callback in Actions makes its item do nothing rather than throw std::bad_function_call.
void appMenusRun(const std::function<void()>& run)
{
    if (run)
        run();
}

} // namespace

AppMenus::AppMenus(PlayerModel& model, Actions actions, QObject* parent)
    : QObject(parent), model_(model), actions_(std::move(actions))
{
    // The menus have no Qt parent, so these unique pointers alone delete them, and with them the
    // actions that add parents to each menu.
    tavlen_ = std::make_unique<QMenu>(QStringLiteral("Tavlen"));
    add(*tavlen_, QStringLiteral("About Tavlen"), {}, [this] { model_.perform(SkinKit::MainMenuCommand::about); });
    // A supplied update action is reused as is, only made application-wide like the rest; without
    // one, a disabled item with an empty command keeps the entry visible.
    if (actions_.checkForUpdates) {
        actions_.checkForUpdates->setShortcutContext(Qt::ApplicationShortcut);
        tavlen_->addAction(actions_.checkForUpdates);
    }
    else
        add(*tavlen_, QStringLiteral("Check for Updates…"), {}, {})->setEnabled(false);
    tavlen_->addSeparator();
    add(*tavlen_, QStringLiteral("Settings…"), QKeySequence(Qt::CTRL | Qt::Key_Comma),
        [this] { appMenusRun(actions_.openSettings); });
    add(*tavlen_, QStringLiteral("Quit Tavlen"), QKeySequence(Qt::CTRL | Qt::Key_Q),
        [this] { appMenusRun(actions_.quit); });

    file_ = std::make_unique<QMenu>(QStringLiteral("File"));
    add(*file_, QStringLiteral("Open…"), QKeySequence(Qt::CTRL | Qt::Key_O), [this] { model_.openFiles(true); });
    add(*file_, QStringLiteral("Add to Playlist…"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_O),
        [this] { model_.openFiles(false); });
    add(*file_, QStringLiteral("Open Skin…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O),
        [this] { model_.openSkin(); });
    file_->addSeparator();
    add(*file_, QStringLiteral("Load Playlist…"), {}, [this] { model_.loadPlaylistFile(); });
    add(*file_, QStringLiteral("Save Playlist…"), QKeySequence(Qt::CTRL | Qt::Key_S),
        [this] { model_.savePlaylistFile(); });

    // The menu members are destroyed before the QObject base deletes this child, so no menu
    // outlives the commands behind it.
    playback_ = new PlaybackCommands(model_, this);
    // The Playback menu's Library item only emits a signal; it reaches the same openLibrary
    // callback as Window › Library.
    connect(playback_, &PlaybackCommands::libraryRequested, this, [this] { appMenusRun(actions_.openLibrary); });
    playbackMenu_.reset(playback_->makeMenu());

    // The Skins menu opens the skins window through the shell.
    skins_ = new SkinsCommands(model_, [this](const QString& id) {
        if (actions_.openWindow)
            actions_.openWindow(id);
    }, this);
    skinsMenu_.reset(skins_->makeMenu());

    window_ = std::make_unique<QMenu>(QStringLiteral("Window"));
    add(*window_, QStringLiteral("Library"), {}, [this] { appMenusRun(actions_.openLibrary); });
    window_->addSeparator();
    add(*window_, QStringLiteral("Player"), QKeySequence(Qt::CTRL | Qt::Key_1), [this] { appMenusRun(actions_.showPlayer); });
    add(*window_, QStringLiteral("Windowshade"), QKeySequence(Qt::META | Qt::CTRL | Qt::Key_W),
        [this] { model_.windowState().toggleShade(WindowDocking::WindowKind::main); });
    add(*window_, QStringLiteral("Equalizer"), QKeySequence(Qt::CTRL | Qt::Key_2),
        [this] { model_.windowState().setEQWindowOpen(!model_.windowState().isEQWindowOpen()); });
    add(*window_, QStringLiteral("EQ Windowshade"), QKeySequence(Qt::META | Qt::CTRL | Qt::Key_E),
        [this] { model_.windowState().toggleShade(WindowDocking::WindowKind::equalizer); });
    add(*window_, QStringLiteral("Playlist Windowshade"), QKeySequence(Qt::META | Qt::CTRL | Qt::Key_P),
        [this] { model_.windowState().toggleShade(WindowDocking::WindowKind::playlist); });
    add(*window_, QStringLiteral("Playlist Editor"), QKeySequence(Qt::CTRL | Qt::Key_3),
        [this] { model_.windowState().setPlaylistWindowOpen(!model_.windowState().isPlaylistWindowOpen()); });
    alwaysOnTop_ = add(*window_, QStringLiteral("Always on Top"), {}, [this] { model_.windowState().toggleAlwaysOnTop(); });
    doubleSize_ = add(*window_, QStringLiteral("Double Size"), QKeySequence(Qt::CTRL | Qt::Key_D),
                      [this] { model_.windowState().toggleDoubleSize(); });
    // Qt flips a checkable item's mark on click; the followChecks call in add's handler then
    // replaces it with the model's flag.
    alwaysOnTop_->setCheckable(true);
    doubleSize_->setCheckable(true);
    followChecks();
    connect(&model_.windowState(), &WindowState::isAlwaysOnTopChanged, this, &AppMenus::followChecks);
    connect(&model_.windowState(), &WindowState::scaleChanged, this, &AppMenus::followChecks);

    help_ = std::make_unique<QMenu>(QStringLiteral("Help"));
    add(*help_, QStringLiteral("Welcome to Tavlen…"), {}, [this] { appMenusRun(actions_.showWelcome); });

    // Alt plus a title's letter opens its menu on a menu bar; the items' letters pick them.
    QList<QAction*> titles;
    // Letters are picked per menu for its items, then once more over the six title actions as one
    // group.
    for (QMenu* menu : menus()) {
        titles << menu->menuAction();
        MenuMnemonics::assign(*menu);
    }
    MenuMnemonics::assign(titles);
}

AppMenus::~AppMenus() = default;

QAction* AppMenus::add(QMenu& menu, const QString& title, const QKeySequence& shortcut, std::function<void()> run)
{
    // The menu owns the action and deletes it with itself; an empty QKeySequence leaves the item
    // without a shortcut.
    auto* action = new QAction(title, &menu);
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::ApplicationShortcut);
    // The handler's context is this object, so it is disconnected once the menus are destroyed.
    connect(action, &QAction::triggered, this, [this, run = std::move(run)] {
        appMenusRun(run);
        // A checkable item shows the model's flag, not the value Qt flipped it to.
        followChecks();
    });
    menu.addAction(action);
    return action;
}

void AppMenus::followChecks()
{
    if (!alwaysOnTop_ || !doubleSize_)
        return;
    // Both marks are read fresh each time: with Always on Top off, a click shows on,
    // toggleAlwaysOnTop sets the flag on and the mark stays; had the flag stayed off, the mark
    // would go back to off.
    alwaysOnTop_->setChecked(model_.windowState().isAlwaysOnTop());
    doubleSize_->setChecked(model_.windowState().isDoubleSize());
}

QList<QMenu*> AppMenus::menus() const
{
    // This order is the menu bar's order and the search order of action(title).
    return {tavlen_.get(), file_.get(), playbackMenu_.get(), skinsMenu_.get(), window_.get(), help_.get()};
}

QMenuBar* AppMenus::makeMenuBar(QWidget* parent) const
{
    // addMenu does not take ownership of the menus, so several bars can share them while this
    // object keeps them.
    auto* bar = new QMenuBar(parent);
    for (QMenu* menu : menus())
        bar->addMenu(menu);
    // F10 opens the first menu, as on other Linux desktop programs.
    if (parent) {
        // Each call adds one more QShortcut owned by the parent, limited to that parent's window;
        // with no parent there is no window for it and F10 is skipped.
        auto* firstMenu = new QShortcut(QKeySequence(Qt::Key_F10), parent);
        firstMenu->setContext(Qt::WindowShortcut);
        connect(firstMenu, &QShortcut::activated, bar, [bar] {
            // An empty bar has no first menu to open, so the shortcut then does nothing.
            if (!bar->actions().isEmpty())
                bar->setActiveAction(bar->actions().constFirst());
        });
    }
    return bar;
}

QList<QAction*> AppMenus::actions() const
{
    QList<QAction*> all;
    for (QMenu* menu : menus()) {
        // Only each menu's direct actions are listed; items inside any submenu stay out.
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator())
                all << action;
        }
    }
    return all;
}

void AppMenus::addActionsTo(QWidget& window) const
{
    window.addActions(actions());
}

QAction* AppMenus::action(const QString& title) const
{
    for (QAction* action : actions()) {
        // Titles carry mnemonic markers after the constructor, so the text is stripped first; a
        // caller passes "Double Size" as shown, without the marker.
        if (MenuMnemonics::stripped(action->text()) == title)
            return action;
    }
    return nullptr;
}

} // namespace Tavlen
