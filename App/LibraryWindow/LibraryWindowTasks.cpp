#include "LibraryWindowTasks.h"

#include "LibraryBrowser/LibraryBrowserModel.h"

#include "Controllers/OutputsController.h"
#include <QCoroTask>
#include <QTimer>
#include <QWidget>

namespace Tavlen::LibraryWindowTasks {

namespace {

QCoro::Task<void> libraryWindowRefreshOutputs(QPointer<OutputsController> outputs)
{
    if (!outputs)
        co_return;
    auto refreshing = outputs->refreshOutputs();
    co_await std::move(refreshing);
}

} // namespace

void refreshOutputs(QPointer<OutputsController> outputs)
{
    [[maybe_unused]] QCoro::Task<void> task = libraryWindowRefreshOutputs(std::move(outputs));
}

void appear(std::shared_ptr<LibraryBrowser::LibraryBrowserModel> model, QPointer<QWidget> window)
{
    if (!window)
        return;
    // Held weakly by the queued call, which must not own the model's last reference: a model
    // dropped meanwhile is no longer the one shown.
    const std::weak_ptr<LibraryBrowser::LibraryBrowserModel> weak = model;
    QTimer::singleShot(0, window.data(), [weak, window] {
        const auto shown = weak.lock();
        if (window && window->isVisible() && shown)
            shown->appeared();
    });
}

} // namespace Tavlen::LibraryWindowTasks
