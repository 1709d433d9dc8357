/*
 * Connects the main window's PlayerView to the PlayerModel. makePlayerView builds the view with
 * callbacks into the model, and the attached MainWindowBinding follows model, window-state,
 * outputs, feed and player signals, pushing each change into the skinned face. The face comes from
 * makeFace and can be absent, so every push first asks face(). A RemoteClock drives status updates
 * only while the view is visible and the model gives an anchor; statusDate_ holds the date the
 * status is computed for, either the last tick or the wall clock.
 */
#include "MainWindowBinding.h"

#include "Controllers/OutputsController.h"
#include "MainWindowView.h"
#include "SkinWidgets/NoSkinPlaceholder.h"
#include "PlayerView.h"
#include "Window/SkinWindow.h"
#include "Window/SkinWindowController.h"

#include "AudioCore/Player/Player.h"
#include "LibraryBrowser/ThisMacFeedState.h"
#include "MusicBackendKit/MarqueeText.h"
#include "MusicBackendKit/TransportCommand.h"
#include "PlayerModel/WindowState.h"

#include <QEvent>

namespace Tavlen {

using Layout = SkinKit::MainWindowLayout;
using SkinKit::MainSliders;
using MusicBackendKit::TransportCommand;

PlayerView* MainWindowBinding::makePlayerView(SkinViewEnvironment environment, QWidget* parent)
{
    // The binding starts without a parent; attach makes it a child of the view, so destroying the
    // view also deletes it.
    auto* binding = new MainWindowBinding(std::move(environment));
    PlayerModel& model = binding->model_;

    PlayerView::Actions actions;
    // The face is built through the binding, so each new skin face gets the binding's callbacks
    // and current values.
    actions.makeSkinFace = [binding](const SkinKit::Skin& skin, double scale, QWidget* host) {
        return binding->makeFace(skin, scale, host);
    };
    actions.openSkin = [&model] { model.openSkin(); };
    actions.requestMuseum = [&model] { model.setPendingSkinsSource(SkinsSource::museum); };
    actions.openWindow = [binding](const QString& id) {
        if (binding->environment_.openWindow)
            binding->environment_.openWindow(id);
    };
    actions.open = [&model](const QList<QUrl>& urls) { return model.open(urls, false); };

    auto* view = new PlayerView(model.skin(), model.placeholderText(), model.windowState().scale(),
                                model.windowState().isShaded(WindowDocking::WindowKind::main), std::move(actions), parent);
    binding->attach(view);
    return view;
}

MainWindowBinding::MainWindowBinding(SkinViewEnvironment environment)
    : environment_(std::move(environment)), model_(environment_.model),
      remoteClock_(environment_.sleeper, environment_.wallClock)
{
    // This gives makeFace and refreshStatus a date before the first clock tick.
    statusDate_ = environment_.wallClock();
}

void MainWindowBinding::attach(PlayerView* view)
{
    view_ = view;
    viewObject_ = view;
    setParent(view);
    // The filter lets the binding set and clear the clock anchor as the view is shown and hidden.
    view->installEventFilter(this);
    connect(&remoteClock_, &RemoteClock::tick, this, [this](RemoteClock::Date date) {
        statusDate_ = date;
        if (MainWindowView* view = face())
            view->setStatus(model_.mainWindowStatus(date));
    });
    observe();
    // A view that is already visible gets no later Show event, so the anchor is taken now.
    if (view->isVisible())
        followAnchor();
}

MainWindowView* MainWindowBinding::face() const
{
    return view_ ? view_->skinFace() : nullptr;
}

void MainWindowBinding::observe()
{
    PlayerModel* model = &model_;
    WindowState* windows = &model_.windowState();
    AudioCore::Player* player = &model_.player();

    connect(model, &PlayerModel::skinChanged, this, [this] { view_->setSkin(model_.skin()); });
    connect(windows, &WindowState::scaleChanged, this, [this] { view_->setScale(model_.windowState().scale()); });
    connect(windows, &WindowState::shadeChanged, this, [this](WindowDocking::WindowKind kind) {
        if (kind == WindowDocking::WindowKind::main)
            view_->setShaded(model_.windowState().isShaded(WindowDocking::WindowKind::main));
    });
    const auto placeholder = [this] { view_->setPlaceholderText(model_.placeholderText()); };
    connect(model, &PlayerModel::noticeChanged, this, placeholder);
    connect(model, &PlayerModel::errorMessageChanged, this, placeholder);

    connect(model, &PlayerModel::mainWindowBaseChanged, this, [this] {
        if (MainWindowView* view = face())
            view->setBase(model_.mainWindowBase());
    });
    connect(model, &PlayerModel::volumeChanged, this, [this] {
        if (MainWindowView* view = face())
            view->setVolume(model_.volume());
    });
    connect(model, &PlayerModel::balanceChanged, this, [this] {
        if (MainWindowView* view = face())
            view->setBalance(model_.balance());
    });
    connect(model, &PlayerModel::sliderFocusChanged, this, [this] {
        if (MainWindowView* view = face())
            view->setPositionFocus(positionFocus());
    });
    connect(windows, &WindowState::isAlwaysOnTopChanged, this, [this] {
        if (MainWindowView* view = face())
            view->setAlwaysOnTop(model_.windowState().isAlwaysOnTop());
    });
    // This is a second scaleChanged handler: double size is read back from the window state, so
    // the D lamp follows the same signal as the scale.
    connect(windows, &WindowState::scaleChanged, this, [this] {
        if (MainWindowView* view = face())
            view->setDoubleSize(model_.windowState().isDoubleSize());
    });

    const auto marquee = [this] {
        if (MainWindowView* view = face())
            view->setMarqueeText(model_.marqueeText(), model_.notice().has_value());
    };
    connect(model, &PlayerModel::noticeChanged, this, marquee);
    connect(model, &PlayerModel::marqueeOverrideChanged, this, marquee);
    connect(&model->outputs(), &OutputsController::nowPlayingChanged, this, marquee);
    connect(&model->outputs(), &OutputsController::selectedOutputChanged, this, marquee);
    connect(player, &AudioCore::Player::queueChanged, this, marquee);
    connect(&model_.feedState(), &LibraryBrowser::ThisMacFeedState::feedChanged, this, marquee);

    // followAnchor runs first so that refreshStatus knows whether a remote anchor now governs
    // statusDate_.
    const auto status = [this] {
        followAnchor();
        refreshStatus();
    };
    connect(&model->outputs(), &OutputsController::nowPlayingChanged, this, status);
    connect(&model->outputs(), &OutputsController::selectedOutputChanged, this, status);
    connect(model, &PlayerModel::timeModeChanged, this, status);
    connect(&model_.feedState(), &LibraryBrowser::ThisMacFeedState::feedChanged, this, status);
    connect(player, &AudioCore::Player::currentTimeChanged, this, status);
    connect(player, &AudioCore::Player::currentFormatChanged, this, status);
    connect(player, &AudioCore::Player::queueChanged, this, status);
    connect(player, &AudioCore::Player::stateChanged, this, status);

    const auto toggles = [this] { refreshToggles(); };
    connect(&model->outputs(), &OutputsController::selectedOutputChanged, this, toggles);
    connect(windows, &WindowState::isEQWindowOpenChanged, this, toggles);
    connect(windows, &WindowState::isPlaylistWindowOpenChanged, this, toggles);
    connect(player, &AudioCore::Player::queueChanged, this, toggles);
    connect(&model_.feedState(), &LibraryBrowser::ThisMacFeedState::feedChanged, this, toggles);
}

bool MainWindowBinding::eventFilter(QObject* watched, QEvent* event)
{
    // Show may set an anchor from the model; Hide clears any anchor, so a hidden view keeps none.
    if (watched == viewObject_ && event->type() == QEvent::Show)
        followAnchor();
    else if (watched == viewObject_ && event->type() == QEvent::Hide && remoteClock_.anchor())
        remoteClock_.setAnchor(std::nullopt);
    return QObject::eventFilter(watched, event);
}

void MainWindowBinding::followAnchor()
{
    // An anchor is used only while the view is visible; otherwise nullopt clears it.
    const std::optional<RemoteClock::Date> anchor =
        view_ && view_->isVisible() ? model_.remoteClockAnchor() : std::nullopt;
    // setAnchor is called only on a real change, so the many signals routed here leave an
    // unchanged anchor alone.
    if (anchor != remoteClock_.anchor())
        remoteClock_.setAnchor(anchor);
}

void MainWindowBinding::refreshStatus()
{
    // Without an anchor the status is recomputed at the wall clock; with one, statusDate_ keeps
    // the last tick's date.
    if (!remoteClock_.anchor())
        statusDate_ = environment_.wallClock();
    if (MainWindowView* view = face())
        view->setStatus(model_.mainWindowStatus(statusDate_));
}

SkinKit::MainWindowStatus MainWindowBinding::statusNow() const
{
    // This reads the wall clock directly, not statusDate_, so a drag sees the duration as of now.
    return model_.mainWindowStatus(environment_.wallClock());
}

std::optional<double> MainWindowBinding::positionFocus() const
{
    const std::optional<PlayerModel::SliderFocus>& focus = model_.sliderFocus();
    // Only a position drag counts; any other focus kind yields none.
    if (focus && focus->kind == PlayerModel::SliderFocus::Kind::position)
        return focus->fraction;
    return std::nullopt;
}

std::array<bool, 4> MainWindowBinding::toggles() const
{
    // The shuffle and repeat lamps light only while the outputs play the app's own queue, so
    // repeat on with playsOwnQueue false leaves repeatAll off. The equalizer and playlist lamps
    // follow window state alone.
    const bool own = model_.outputs().playsOwnQueue();
    std::array<bool, 4> lamps{};
    lamps[std::size_t(MainSliders::Toggle::shuffle)] = own && model_.player().isShuffled();
    // Any repeat mode other than off lights the repeat lamp.
    lamps[std::size_t(MainSliders::Toggle::repeatAll)] =
        own && model_.player().repeatMode() != AudioCore::RepeatMode::off;
    lamps[std::size_t(MainSliders::Toggle::equalizer)] = model_.windowState().isEQWindowOpen();
    lamps[std::size_t(MainSliders::Toggle::playlist)] = model_.windowState().isPlaylistWindowOpen();
    return lamps;
}

void MainWindowBinding::refreshToggles()
{
    MainWindowView* view = face();
    if (!view)
        return;
    const std::array<bool, 4> lamps = toggles();
    // Only lamps that differ from the view's current values are set.
    for (const MainSliders::Toggle which : Support::allCases<MainSliders::Toggle>)
        if (view->values().toggles[std::size_t(which)] != lamps[std::size_t(which)])
            view->setToggle(which, lamps[std::size_t(which)]);
}

void MainWindowBinding::positionChange(double fraction)
{
    const SkinKit::MainWindowStatus status = statusNow();
    // Without a duration above zero there is nothing to seek, so the drag leaves focus and marquee
    // untouched.
    if (!(status.duration > 0))
        return;
    model_.setSliderFocus(PlayerModel::SliderFocus::position(fraction));
    // The marquee is overridden with MarqueeText::seek for the dragged fraction and the current
    // duration.
    model_.setMarqueeOverride(MusicBackendKit::MarqueeText::seek(fraction, status.duration));
}

MainWindowView* MainWindowBinding::makeFace(const SkinKit::Skin& skin, double scale, QWidget* parent)
{
    SkinWindowController* controller = environment_.controller;
    // With no controller the window pointer is null and the menu callbacks stay empty, so the
    // title bar's menu and the clutter bar's O and V buttons do nothing.
    QPointer<QWidget> window = controller ? &controller->window() : nullptr;
    const auto popUpMainMenu = [controller = environment_.controller](QPointF point) {
        if (controller)
            controller->popUpMainMenu(point);
    };

    MainWindowView::Actions actions;
    actions.titleBar.window = window;
    if (controller)
        actions.titleBar.popUpMainMenu = popUpMainMenu;
    actions.titleBar.toggleShade = [this] { model_.windowState().toggleShade(WindowDocking::WindowKind::main); };

    if (controller) {
        actions.clutterBar.popUpMainMenu = popUpMainMenu;
        // The visualizer menu is placed relative to the face's parent widget.
        actions.clutterBar.menuHost = parent;
    }
    actions.clutterBar.toggleAlwaysOnTop = [this] { model_.windowState().toggleAlwaysOnTop(); };
    actions.clutterBar.toggleDoubleSize = [this] { model_.windowState().toggleDoubleSize(); };
    actions.clutterBar.currentTrackInfo = [this] { return model_.currentTrackInfo(); };
    actions.clutterBar.showFileInfo = [this](const AudioCore::TrackInfo& info) {
        if (environment_.showFileInfo)
            environment_.showFileInfo(info);
    };
    actions.clutterBar.beep = [this] { environment_.callBeep(); };

    actions.transport = [this](Layout::Transport which) {
        switch (which) {
        case Layout::Transport::previous: model_.send(TransportCommand::previous()); break;
        case Layout::Transport::play: model_.send(TransportCommand::play()); break;
        // The pause button toggles play and pause rather than only pausing.
        case Layout::Transport::pause: model_.send(TransportCommand::togglePlayPause()); break;
        case Layout::Transport::stop: model_.send(TransportCommand::stop()); break;
        case Layout::Transport::next: model_.send(TransportCommand::next()); break;
        case Layout::Transport::eject: model_.openFiles(true); break;
        }
    };
    actions.toggleTimeMode = [this] { model_.toggleTimeMode(); };
    actions.toggle = [this](MainSliders::Toggle which) {
        switch (which) {
        case MainSliders::Toggle::shuffle: model_.toggleShuffle(); break;
        case MainSliders::Toggle::repeatAll: model_.toggleRepeat(); break;
        // The equalizer and playlist toggles flip the window's open flag.
        case MainSliders::Toggle::equalizer: model_.windowState().setEQWindowOpen(!model_.windowState().isEQWindowOpen()); break;
        case MainSliders::Toggle::playlist:
            model_.windowState().setPlaylistWindowOpen(!model_.windowState().isPlaylistWindowOpen());
            break;
        }
    };
    actions.setVolume = [this](float volume) { model_.setVolume(volume); };
    actions.setBalance = [this](float balance) { model_.setBalance(balance); };
    // Clearing focus ends the model's slider drag.
    actions.clearFocus = [this] { model_.endSliderDrag(); };
    actions.positionChange = [this](double fraction) { positionChange(fraction); };
    // Committing seeks to the same fraction the drag showed.
    actions.positionCommit = [this](double fraction) { model_.seek(fraction); };

    // Initial values use statusDate_, so a face built while the clock runs matches the last tick;
    // the other values mirror what observe() pushes later.
    MainWindowView::Values values{.status = model_.mainWindowStatus(statusDate_)};
    values.base = model_.mainWindowBase();
    values.volume = model_.volume();
    values.balance = model_.balance();
    values.positionFocus = positionFocus();
    values.toggles = toggles();
    values.alwaysOnTop = model_.windowState().isAlwaysOnTop();
    values.doubleSize = model_.windowState().isDoubleSize();
    values.marqueeText = model_.marqueeText();
    values.marqueeIsNotice = model_.notice().has_value();
    values.shaded = model_.windowState().isShaded(WindowDocking::WindowKind::main);
    return new MainWindowView(skin, std::move(values), std::move(actions), environment_.sleeper,
                              environment_.visualizer, scale, parent);
}

} // namespace Tavlen
