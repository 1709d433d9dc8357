#include "WelcomeWindowController.h"

#include "WelcomeView.h"

#include "Widgets/WindowClosingKeys.h"
#include "Widgets/WindowContentScroll.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace Tavlen {

namespace {

// The welcome window: runs its close hook once for every close it accepts, and its Return hook
// for Return and Enter that no control inside took. Only a dialog gives its default button those
// keys; here they come up to the window from whichever control has the focus (the view's other
// buttons do not take them), and the window is their receiver when nothing has the focus. The
// rule is QDialog's: no modifier, or the keypad's for Enter.
class WelcomeWindow final : public QWidget {
public:
    WelcomeWindow(std::function<void()> onClose, std::function<void()> onReturn)
        : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
          onClose_(std::move(onClose)), onReturn_(std::move(onReturn))
    {
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        QWidget::closeEvent(event);
        if (event->isAccepted() && onClose_)
            onClose_();
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        const bool plain = event->modifiers() == Qt::NoModifier
            || (event->modifiers() == Qt::KeypadModifier && event->key() == Qt::Key_Enter);
        if (returnKey && plain && onReturn_) {
            event->accept();
            onReturn_();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    std::function<void()> onClose_;
    std::function<void()> onReturn_;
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
    if (!window_) {
        window_ = std::make_unique<WelcomeWindow>(
            [this] {
                if (onDismiss_)
                    onDismiss_();
            },
            [this] {
                if (view_ && view_->continueButton()->isEnabled())
                    view_->continueButton()->click();
            });
        window_->setObjectName(QStringLiteral("welcome"));
        window_->setWindowTitle(QStringLiteral("Welcome to Tavlen"));
        window_->setFixedSize(width, height);
        window_->setAttribute(Qt::WA_DeleteOnClose, false);
        // Esc and Ctrl+W close it as its close button does.
        WindowClosingKeys::install(*window_);
        auto* layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // Scrolled where the screen is too small for the window.
        scroll_ = new WindowContentScroll(nullptr, window_.get());
        layout->addWidget(scroll_);
        Q_EMIT windowCreated(*window_);
    }
    // The old view goes first, so its hide hook runs while the new one is not yet shown.
    delete view_;
    const QPointer<WelcomeWindowController> controller(this);
    view_ = new WelcomeView(
        openMuseum,
        [controller] {
            if (controller && controller->window_)
                controller->window_->close();
        },
        model_, models_, registry_, defaults_, window_.get());
    scroll_->setWidget(view_);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

} // namespace Tavlen
