/*
 * Implements WindowState. The constructor reads every flag from the defaults once and hands the
 * scale to the visualizer. Each setter changes its field, emits that field's signal and, for what
 * a window's layout or level depends on, changed(). Each toggle flips its flag through the setter
 * and then stores the new value. The shade lookups map a window kind to its key or field.
 */
#include "WindowState.h"

#include "Support/Defaults.h"
#include "Visualizer/VisualizerModel.h"

#include <utility>

namespace Tavlen {

namespace {

// The preference keys, read in the constructor and written by the toggles and the open setters.
const QString doubleSizeKey = QStringLiteral("doubleSize");
const QString alwaysOnTopKey = QStringLiteral("alwaysOnTop");
const QString mainWindowShadeKey = QStringLiteral("mainWindowShade");
const QString equalizerWindowShadeKey = QStringLiteral("equalizerWindowShade");
const QString playlistWindowShadeKey = QStringLiteral("playlistWindowShade");
const QString eqWindowOpenKey = QStringLiteral("eqWindowOpen");
const QString playlistWindowOpenKey = QStringLiteral("playlistWindowOpen");

// The playlist case leaves the switch, so any kind other than main and equalizer gets the playlist
// window's key.
const QString& shadeKey(WindowDocking::WindowKind kind)
{
    switch (kind) {
    case WindowDocking::WindowKind::main:
        return mainWindowShadeKey;
    case WindowDocking::WindowKind::equalizer:
        return equalizerWindowShadeKey;
    case WindowDocking::WindowKind::playlist:
        break;
    }
    return playlistWindowShadeKey;
}

} // namespace

WindowState::WindowState(Support::Defaults& defaults, VisualizerModel* visualizer, MainMenuStateQuery mainMenuState,
                         QObject* parent)
    : QObject(parent), defaults_(defaults), visualizer_(visualizer), mainMenuState_(std::move(mainMenuState))
{
    // An absent key or a non-boolean value reads as false, giving scale 1; true gives 2. The
    // visualizer is told the starting scale before any setter runs.
    scale_ = defaults_.boolValue(doubleSizeKey).valueOr(false) ? 2.0 : 1.0;
    if (visualizer_) {
        visualizer_->setScale(scale_);
        visualizer_->applyLayout();
    }
    isAlwaysOnTop_ = defaults_.boolValue(alwaysOnTopKey).valueOr(false);
    isMainWindowShaded_ = defaults_.boolValue(mainWindowShadeKey).valueOr(false);
    isEQWindowShaded_ = defaults_.boolValue(equalizerWindowShadeKey).valueOr(false);
    isPlaylistWindowShaded_ = defaults_.boolValue(playlistWindowShadeKey).valueOr(false);
    isEQWindowOpen_ = defaults_.boolValue(eqWindowOpenKey).valueOr(false);
    isPlaylistWindowOpen_ = defaults_.boolValue(playlistWindowOpenKey).valueOr(false);
}

// As in shadeKey, any kind other than main and equalizer reads the playlist window's flag.
bool WindowState::isShaded(WindowDocking::WindowKind kind) const
{
    switch (kind) {
    case WindowDocking::WindowKind::main:
        return isMainWindowShaded_;
    case WindowDocking::WindowKind::equalizer:
        return isEQWindowShaded_;
    case WindowDocking::WindowKind::playlist:
        break;
    }
    return isPlaylistWindowShaded_;
}

// Returns a reference so that setShaded can test and write the one flag without a second switch.
bool& WindowState::shadeFlag(WindowDocking::WindowKind kind)
{
    switch (kind) {
    case WindowDocking::WindowKind::main:
        return isMainWindowShaded_;
    case WindowDocking::WindowKind::equalizer:
        return isEQWindowShaded_;
    case WindowDocking::WindowKind::playlist:
        break;
    }
    return isPlaylistWindowShaded_;
}

SkinKit::MainMenuState WindowState::mainMenuState() const
{
    // Without a query, the menu reads as a default-built MainMenuState.
    return mainMenuState_ ? mainMenuState_() : SkinKit::MainMenuState{};
}

void WindowState::setScale(double scale)
{
    // The comparison is exact, and only a real change notifies. The visualizer below is updated
    // and laid out on every call, even when nothing changed.
    if (scale_ != scale) {
        scale_ = scale;
        Q_EMIT scaleChanged();
        Q_EMIT changed();
    }
    if (visualizer_) {
        visualizer_->setScale(scale_);
        visualizer_->applyLayout();
    }
}

void WindowState::toggleDoubleSize()
{
    setDoubleSize(!isDoubleSize());
    // Stores isDoubleSize() read after the change, so the stored value is true only when the scale
    // is now exactly 2. It writes even when the store already holds that value.
    defaults_.set(doubleSizeKey, isDoubleSize());
}

void WindowState::setShaded(WindowDocking::WindowKind kind, bool shaded)
{
    bool& flag = shadeFlag(kind);
    if (flag == shaded)
        return;
    flag = shaded;
    Q_EMIT shadeChanged(kind);
    Q_EMIT changed();
    // The main window's shade moves the visualizer into the shade bar.
    if (kind == WindowDocking::WindowKind::main && visualizer_) {
        visualizer_->setShaded(shaded);
        visualizer_->setScale(scale_);
        visualizer_->applyLayout();
    }
}

void WindowState::toggleShade(WindowDocking::WindowKind kind)
{
    setShaded(kind, !isShaded(kind));
    // Stores the flag as read after setShaded, so the store matches the flag even when the flag
    // did not change.
    defaults_.set(shadeKey(kind), isShaded(kind));
}

void WindowState::setAlwaysOnTop(bool on)
{
    if (isAlwaysOnTop_ == on)
        return;
    isAlwaysOnTop_ = on;
    Q_EMIT isAlwaysOnTopChanged();
    Q_EMIT changed();
}

void WindowState::toggleAlwaysOnTop()
{
    setAlwaysOnTop(!isAlwaysOnTop_);
    defaults_.set(alwaysOnTopKey, isAlwaysOnTop_);
}

// No changed() here: a window's layout and level do not depend on the open flags. The flag is
// stored only when it changes.
void WindowState::setEQWindowOpen(bool open)
{
    if (isEQWindowOpen_ == open)
        return;
    isEQWindowOpen_ = open;
    Q_EMIT isEQWindowOpenChanged();
    defaults_.set(eqWindowOpenKey, open);
}

void WindowState::setPlaylistWindowOpen(bool open)
{
    if (isPlaylistWindowOpen_ == open)
        return;
    isPlaylistWindowOpen_ = open;
    Q_EMIT isPlaylistWindowOpenChanged();
    defaults_.set(playlistWindowOpenKey, open);
}

// Always notifies, with no comparison: a new skin may sit at the same address as the old one.
void WindowState::setSkin(const SkinKit::Skin* skin)
{
    skin_ = skin;
    Q_EMIT skinChanged();
    Q_EMIT changed();
}

// Only mirrors the steps. Storing them under "playlistWindowSize" is the playlist model's job.
void WindowState::setPlaylistSteps(SkinKit::PlaylistLayout::Steps steps)
{
    if (playlistSteps_ == steps)
        return;
    playlistSteps_ = steps;
    Q_EMIT playlistStepsChanged();
    Q_EMIT changed();
}

} // namespace Tavlen
