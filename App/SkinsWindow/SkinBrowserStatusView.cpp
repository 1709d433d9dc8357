/*
 * Shows the library source's phases other than loaded in a two-page stacked layout. The
 * placeholder page carries a message and one action button for needsFolder and failed, and the
 * spinner page covers every other kind. The constructor fills the stack and shows the model's
 * current phase. After that, the owner pushes each new phase through setPhase, which ignores a
 * phase equal to the one already shown.
 */
#include "SkinBrowserStatusView.h"

#include "Widgets/PlaceholderView.h"
#include "Widgets/ProgressView.h"
#include "SkinBrowser/SkinBrowserModel.h"

#include <QPointer>
#include <QStackedLayout>

namespace Tavlen {

using SkinBrowser::SkinBrowserPhase;

SkinBrowserStatusView::SkinBrowserStatusView(SkinBrowser::SkinBrowserModel& model,
                                             std::function<void()> openSettings, QWidget* parent)
    : QWidget(parent), model_(model), openSettings_(std::move(openSettings)), stack_(new QStackedLayout(this)),
      placeholder_(new PlaceholderView(this)), spinner_(new ProgressView(ProgressView::Size::regular, this))
{
    setObjectName(QStringLiteral("skins.statusView"));
    stack_->addWidget(placeholder_);
    stack_->addWidget(spinner_);
    // This takes the same path as later updates; shown_ is still empty here, so the first call
    // never returns early.
    setPhase(model.phase());
}

void SkinBrowserStatusView::setPhase(const SkinBrowserPhase& phase)
{
    // shown_ is an optional, so this comparison is false until a phase has been shown; an equal
    // phase leaves the page and its button untouched.
    if (shown_ == phase)
        return;
    shown_ = phase;
    switch (phase.kind) {
    case SkinBrowserPhase::Kind::needsFolder:
        placeholder_->setContent(QStringLiteral("folder.badge.questionmark"), QStringLiteral("No skins folder"),
                                 QStringLiteral("Choose a folder of .wsz files in Settings \u203A Skins."));
        placeholder_->addAction(QStringLiteral("Open Settings\u2026"), QStringLiteral("skins.openSettings"), [this] {
            // The settings callback is called only when one was given; calling an empty
            // std::function would throw std::bad_function_call.
            if (openSettings_)
                openSettings_();
        });
        stack_->setCurrentWidget(placeholder_);
        break;
    case SkinBrowserPhase::Kind::failed: {
        placeholder_->setContent(QStringLiteral("exclamationmark.triangle"),
                                 QStringLiteral("Could not read the skin index"), phase.message);
        // A Retry click after the model is destroyed finds the QPointer null and does nothing,
        // instead of calling into a dead object.
        const QPointer<SkinBrowser::SkinBrowserModel> model(&model_);
        placeholder_->addAction(QStringLiteral("Retry"), QStringLiteral("skins.retry"), [model] {
            if (model)
                model->reload();
        });
        stack_->setCurrentWidget(placeholder_);
        break;
    }
    // Every other kind shows the spinner page.
    default:
        stack_->setCurrentWidget(spinner_);
        break;
    }
}

} // namespace Tavlen
