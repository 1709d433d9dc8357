// Why the library has nothing to list yet: while the active model is idle or connecting, a
// progress indicator reading "Connecting to " + the source's display name + "…"; when opening it
// failed, the "Can't open the library" placeholder with the failure message as it came and one
// action: "Open Settings…" when the source is not set up, else "Retry". Connected shows nothing.
// Whichever shows carries the identifier "library.status".
//
// Main thread.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QStackedLayout;

namespace LibraryBrowser {
class LibraryBrowserModel;
}

namespace Tavlen {

class PlaceholderView;
class ProgressView;

class LibraryStatusView final : public QWidget {
    Q_OBJECT

public:
    LibraryStatusView(std::function<void()> openSettings, QWidget* parent = nullptr);

    // Follows this model's connection (null shows nothing); drops the previous one.
    void setLibrary(std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library);

private:
    void refresh();

    std::function<void()> openSettings_;
    std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library_;
    QMetaObject::Connection connection_;
    QStackedLayout* stack_;
    QWidget* nothing_;
    ProgressView* progress_;
    PlaceholderView* failure_;
};

} // namespace Tavlen
