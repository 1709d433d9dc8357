/*
 * Forwards each FallbackPort call to the shared LibraryFallbackController, and wraps the port's
 * notice handler so that it receives only the notice's text and detail.
 */
#include "Adapters/FallbackControllerAdapter.h"

#include "LibraryBrowser/LibraryFallbackController.h"

namespace Tavlen {

FallbackControllerAdapter::FallbackControllerAdapter(
    std::shared_ptr<LibraryBrowser::LibraryFallbackController> controller)
    : controller_(std::move(controller))
{
}

void FallbackControllerAdapter::start()
{
    controller_->start();
}

void FallbackControllerAdapter::settingsChanged()
{
    controller_->settingsChanged();
}

void FallbackControllerAdapter::retryNow()
{
    controller_->retryNow();
}

void FallbackControllerAdapter::setOnNotice(NoticeHandler handler)
{
    // An empty handler clears the controller's callback instead of being wrapped, so the
    // controller sees no handler rather than one that would call an empty function.
    if (!handler) {
        controller_->onNotice = nullptr;
        return;
    }
    controller_->onNotice = [handler = std::move(handler)](const LibraryBrowser::FallbackNotice& notice) {
        handler(notice.text, notice.detail);
    };
}

void FallbackControllerAdapter::report(std::exception_ptr error, const QString& sourceID)
{
    controller_->report(std::move(error), sourceID);
}

} // namespace Tavlen
