// The unkept tasks the library window starts: the model's appear call and the output refresh.
// Each is a free function that takes what it works on by value, so a window or model freed
// while it waits is never touched: the browser model is held by its own shared pointer (a
// replaced model lives until its tasks end and they finish against it), the outputs' controller
// and any widget are re-checked through QPointer after every suspension.
//
// Main thread.
#pragma once

#include <QPointer>

#include <memory>

namespace LibraryBrowser {
class LibraryBrowserModel;
}

namespace Tavlen {

class OutputsController;

namespace LibraryWindowTasks {

// Awaits the outputs' controller's refreshOutputs(); started and not awaited.
void refreshOutputs(QPointer<OutputsController> outputs);
// Tells the model it is shown, on the next turn of the event loop, unless `window` is gone or
// hidden or the model was dropped by then.
void appear(std::shared_ptr<LibraryBrowser::LibraryBrowserModel> model, QPointer<QWidget> window);

} // namespace LibraryWindowTasks
} // namespace Tavlen
