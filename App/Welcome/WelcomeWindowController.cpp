/*
 * Shows the welcome window. The first show builds a fixed-size top-level window whose accepted
 * closes call onDismiss, and places it on the primary screen against the player's frame. Every
 * show replaces the WelcomeView inside it, then shows, raises and activates the window. The window
 * is kept across closes and reused, so it is only placed once.
 */
#include "Welcome/WelcomeWindowController.h"

#include "Welcome/WelcomePlacement.h"
#include "Welcome/WelcomeView.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

namespace Tavlen {

namespace {

// The welcome window: runs its close hook once for every close it accepts.
class WelcomeWindow final : public QWidget {
public:
    // Only a title and a close button: the customize hint drops the other title-bar buttons.
    explicit WelcomeWindow(std::function<void()> onClose)
        : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
          onClose_(std::move(onClose))
    {
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // The base handler runs first; a close that something refused does not dismiss.
        QWidget::closeEvent(event);
        if (event->isAccepted() && onClose_)
            onClose_();
    }

private:
    std::function<void()> onClose_;
};

} // namespace

WelcomeWindowController::WelcomeWindowController(PlayerModel& model, WelcomeModels models, WindowRegistry& registry,
                                                 Support::Defaults& defaults, std::function<void()> onDismiss,
                                                 QObject* parent)
    : QObject(parent), model_(model), models_(std::move(models)), registry_(registry), defaults_(defaults),
      onDismiss_(std::move(onDismiss))
{
}

WelcomeWindowController::~WelcomeWindowController() = default;

void WelcomeWindowController::show(bool openMuseum)
{
    // The window is built on the first show only; later shows reuse it.
    const bool created = !window_;
    if (created) {
        window_ = std::make_unique<WelcomeWindow>([this] {
            if (onDismiss_)
                onDismiss_();
        });
        window_->setObjectName(QStringLiteral("welcome"));
        window_->setWindowTitle(QStringLiteral("Welcome to Tavlen"));
        window_->setFixedSize(width, height);
        // The unique_ptr owns the window, so a close only hides it.
        window_->setAttribute(Qt::WA_DeleteOnClose, false);
        auto* layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // This lets the owner adjust the new window before any view goes in.
        if (onCreate)
            onCreate(*window_);
    }
    // The old view goes first, so its hide hook runs while the new one is not yet shown.
    delete view_;
    // The view's close callback may outlive this controller; the guarded pointer makes it do
    // nothing then.
    const QPointer<WelcomeWindowController> controller(this);
    // The view is parented to the window, so Qt deletes it with the window.
    view_ = new WelcomeView(
        openMuseum,
        [controller] {
            if (controller && controller->window_)
                controller->window_->close();
        },
        model_, models_, registry_, defaults_, window_.get());
    window_->layout()->addWidget(view_);
    // Placement happens on creation only, so a window the user moved stays put on later shows.
    if (created) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            // Without a playerFrame hook, an empty rectangle is passed as the occupied area.
            const QRect occupied = playerFrame ? playerFrame() : QRect();
            window_->move(WelcomePlacement::topLeft(window_->size(), screen->availableGeometry(), occupied));
        }
    }
    // Raising and activating brings an already open window to the front.
    window_->show();
    window_->raise();
    window_->activateWindow();
}

} // namespace Tavlen
