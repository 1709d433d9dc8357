/*
 * Creates the Playback actions once, in the constructor, appending each to items_ with null
 * entries marking separators, and makeMenu lays any number of menus over that one list. Triggers
 * call into the PlayerModel. refresh reads the model back into enable states and check marks; it
 * runs once at construction, on output, feed and player signals, and before any made menu shows.
 * It dereferences the six stored action pointers, so it must not run before the constructor has
 * assigned them.
 */
#include "PlaybackCommands.h"

#include "Controllers/OutputsController.h"
#include "AudioCore/Player/Player.h"
#include "LibraryBrowser/ThisMacFeedState.h"
#include "PlayerModel/PlayerModel.h"

#include <QAction>
#include <QMenu>

namespace Tavlen {

using MusicBackendKit::TransportCommand;

PlaybackCommands::PlaybackCommands(PlayerModel& model, QObject* parent)
    : QObject(parent), model_(model)
{
    // Adds Meta+Ctrl to a bare key, e.g. Key_Z becomes Meta+Ctrl+Z.
    const auto controlCommand = [](Qt::Key key) { return QKeySequence(Qt::META | Qt::CTRL | key); };
    // Returns a slot that captures the command by value, so each connection sends its own command.
    const auto sender = [this](TransportCommand command) { return [this, command] { model_.send(command); }; };

    connect(add(QStringLiteral("Library"), QKeySequence(Qt::CTRL | Qt::Key_L)), &QAction::triggered, this,
            &PlaybackCommands::libraryRequested);
    // A null entry becomes a separator in makeMenu.
    items_ << nullptr;
    connect(add(QStringLiteral("Previous"), controlCommand(Qt::Key_Z)), &QAction::triggered, this,
            sender(TransportCommand::previous()));
    connect(add(QStringLiteral("Play"), controlCommand(Qt::Key_Space)), &QAction::triggered, this,
            sender(TransportCommand::play()));
    // The Pause item sends togglePlayPause, so it also resumes a paused track.
    connect(add(QStringLiteral("Pause"), controlCommand(Qt::Key_C)), &QAction::triggered, this,
            sender(TransportCommand::togglePlayPause()));
    connect(add(QStringLiteral("Stop"), controlCommand(Qt::Key_V)), &QAction::triggered, this,
            sender(TransportCommand::stop()));
    connect(add(QStringLiteral("Next"), controlCommand(Qt::Key_B)), &QAction::triggered, this,
            sender(TransportCommand::next()));
    items_ << nullptr;
    seekBack_ = add(QStringLiteral("Seek Back 5 Seconds"), controlCommand(Qt::Key_Comma));
    connect(seekBack_, &QAction::triggered, this, [this] { model_.perform(SkinKit::WinampHotkey::seekBack); });
    seekForward_ = add(QStringLiteral("Seek Forward 5 Seconds"), controlCommand(Qt::Key_Period));
    connect(seekForward_, &QAction::triggered, this, [this] { model_.perform(SkinKit::WinampHotkey::seekForward); });
    items_ << nullptr;
    connect(add(QStringLiteral("Volume Up"), controlCommand(Qt::Key_PageUp)), &QAction::triggered, this,
            [this] { model_.nudgeVolume(true); });
    connect(add(QStringLiteral("Volume Down"), controlCommand(Qt::Key_PageDown)), &QAction::triggered, this,
            [this] { model_.nudgeVolume(false); });
    items_ << nullptr;
    shuffle_ = add(QStringLiteral("Shuffle"), controlCommand(Qt::Key_S));
    shuffle_->setCheckable(true);
    // Qt flips a checkable action's mark before triggered fires; the mark is then reset from the
    // model, so it shows the model's state rather than Qt's flip.
    connect(shuffle_, &QAction::triggered, this, [this] {
        model_.toggleShuffle();
        shuffle_->setChecked(model_.isShuffleChecked());
    });
    repeat_ = add(QStringLiteral("Repeat"), controlCommand(Qt::Key_T));
    repeat_->setCheckable(true);
    connect(repeat_, &QAction::triggered, this, [this] {
        model_.toggleRepeat();
        repeat_->setChecked(model_.isRepeatChecked());
    });
    items_ << nullptr;
    // An empty key sequence leaves this item without a shortcut.
    saveQueue_ = add(QStringLiteral("Save Queue as Playlist\u2026"), QKeySequence());
    connect(saveQueue_, &QAction::triggered, this, [this] { model_.saveQueue(); });
    // Meta+Ctrl+L, which stays distinct from Library's plain Ctrl+L.
    favorite_ = add(QStringLiteral("Favorite Current Track"), controlCommand(Qt::Key_L));
    connect(favorite_, &QAction::triggered, this, [this] { model_.favoriteCurrentTrack(); });

    const auto refreshing = [this] { refresh(); };
    connect(&model_.outputs(), &OutputsController::selectedOutputChanged, this, refreshing);
    connect(&model_.outputs(), &OutputsController::nowPlayingChanged, this, refreshing);
    connect(&model_.feedState(), &LibraryBrowser::ThisMacFeedState::feedChanged, this, refreshing);
    connect(&model_.player(), &AudioCore::Player::stateChanged, this, refreshing);
    connect(&model_.player(), &AudioCore::Player::queueChanged, this, refreshing);
    // Sets the initial states, since none of the signals above may fire before a menu first shows.
    refresh();
}

QAction* PlaybackCommands::add(const QString& title, const QKeySequence& shortcut)
{
    auto* action = new QAction(title, this);
    action->setShortcut(shortcut);
    // An application-wide context makes the shortcut fire from any window while the application is
    // active. Because the action object is shared, the shortcut is registered once however many
    // menus hold it.
    action->setShortcutContext(Qt::ApplicationShortcut);
    items_ << action;
    return action;
}

QMenu* PlaybackCommands::makeMenu(QWidget* parent)
{
    auto* menu = new QMenu(QStringLiteral("Playback"), parent);
    for (QAction* action : items_) {
        if (action)
            menu->addAction(action);
        else
            menu->addSeparator();
    }
    // Each made menu recomputes the shared states just before it opens.
    connect(menu, &QMenu::aboutToShow, this, &PlaybackCommands::refresh);
    return menu;
}

void PlaybackCommands::refresh()
{
    // Seeking is enabled only while the model reports a position fraction.
    const bool seekable = model_.positionFraction().has_value();
    seekBack_->setEnabled(seekable);
    seekForward_->setEnabled(seekable);
    shuffle_->setChecked(model_.isShuffleChecked());
    repeat_->setChecked(model_.isRepeatChecked());
    saveQueue_->setEnabled(model_.canSaveQueue());
    favorite_->setEnabled(model_.canFavoriteCurrentTrack());
}

} // namespace Tavlen
