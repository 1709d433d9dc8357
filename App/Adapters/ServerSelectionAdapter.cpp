/*
 * Forwards the server selection calls to a MusicAssistantSelectionController held through a
 * QPointer. Each call checks the pointer first, so once the controller is destroyed every call,
 * resolveNow included, does nothing.
 */
#include "Adapters/ServerSelectionAdapter.h"

#include "MusicAssistantKit/Discovery/MusicAssistantSelectionController.h"

namespace Tavlen {

ServerSelectionAdapter::ServerSelectionAdapter(MusicAssistantKit::MusicAssistantSelectionController* controller)
    : controller_(controller)
{
}

void ServerSelectionAdapter::activeServerDropped()
{
    if (controller_)
        controller_->activeServerDropped();
}

void ServerSelectionAdapter::serversEdited()
{
    if (controller_)
        controller_->serversEdited();
}

void ServerSelectionAdapter::setOnChange(OnChange callback)
{
    if (controller_)
        controller_->setOnChange(std::move(callback));
}

void ServerSelectionAdapter::start()
{
    if (controller_)
        controller_->start();
}

QCoro::Task<void> ServerSelectionAdapter::resolveNow()
{
    // The pointer is copied into the frame and checked before the call; if the controller is gone
    // at that point, the task ends at once.
    const QPointer<MusicAssistantKit::MusicAssistantSelectionController> controller = controller_;
    if (!controller)
        co_return;
    auto resolving = controller->resolveNow();
    co_await std::move(resolving);
}

} // namespace Tavlen
