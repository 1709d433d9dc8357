// Owns the welcome window, the first-run window: created by the first show (520 × 560, "Welcome to
// Tavlen", objectName "welcome", title and close button only, not resizable; told through
// windowCreated before it shows, so the shell places it), kept for the life of the controller;
// closing hides it. Every show puts a
// newly built WelcomeView into it and brings it forward and active. Return and Enter that no
// focused button takes press the view's "Continue"; Esc and Ctrl+W close the window as its close
// button does. Every close runs onDismiss once (the application stores the completed first-run
// version).
//
// Main thread.
#pragma once

#include "WelcomeModels.h"
#include "WelcomeView.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QWidget;

namespace Support {
class Defaults;
}

namespace Tavlen {

class PlayerModel;
class WindowContentScroll;
class WindowRegistry;

class WelcomeWindowController final : public QObject {
    Q_OBJECT

public:
    static constexpr int width = 520;
    static constexpr int height = 560;

    // The model, registry and defaults must outlive the controller.
    WelcomeWindowController(PlayerModel& model, WelcomeModels models, WindowRegistry& registry,
                            Support::Defaults& defaults, std::function<void()> onDismiss,
                            QObject* parent = nullptr);
    ~WelcomeWindowController() override;

    void show(bool openMuseum);

    // The window; null before the first show.
    QWidget* window() const { return window_.get(); }
    WelcomeView* view() const { return view_; }

Q_SIGNALS:
    // With the window when it is created, before it first shows, so the application's menu
    // actions reach it and the shell places it.
    void windowCreated(QWidget& window);

private:
    PlayerModel& model_;
    WelcomeModels models_;
    WindowRegistry& registry_;
    Support::Defaults& defaults_;
    std::function<void()> onDismiss_;
    std::unique_ptr<QWidget> window_;
    WindowContentScroll* scroll_ = nullptr; // the window's
    QPointer<WelcomeView> view_;
};

} // namespace Tavlen
