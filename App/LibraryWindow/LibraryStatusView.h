// Why the library has nothing to list yet, as LibraryWindowRules::status says: while the active
// model is idle or connecting, a progress indicator reading "Connecting to " + the source's display
// name + "…"; when opening it failed, a placeholder with the message wrapped whole and its actions:
// "Retry" for a source that can be tried again, or, for a source that is not set up, the two ways
// to a library: "Choose Music Folder…" (the folder chooser) and "Set Up Music Assistant…" (the
// Settings window's Music Assistant tab), one above the other so the column keeps its width.
// Connected shows nothing. Whichever shows carries the identifier "library.status".
//
// Main thread.
#pragma once

#include "LibraryWindowRules.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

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
    // What the status offers beyond Retry; empty functions do nothing (anySourceSetUp: none is).
    struct Actions {
        // "Choose Music Folder…".
        std::function<void()> chooseMusicFolder;
        // "Set Up Music Assistant…".
        std::function<void()> setUpMusicAssistant;
        // Whether any library source is set up now (a music folder, a verified server).
        std::function<bool()> anySourceSetUp;
    };

    explicit LibraryStatusView(Actions actions, QWidget* parent = nullptr);

    // Follows this model's connection (null shows nothing); drops the previous one.
    void setLibrary(std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library);
    // Shows the model's connection again, with the sources' set-up state as it is now; an
    // unchanged status keeps its buttons (and the focus on them).
    void refresh();

private:
    Actions actions_;
    std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library_;
    QMetaObject::Connection connection_;
    std::optional<LibraryWindowRules::Status> shown_;
    QStackedLayout* stack_;
    QWidget* nothing_;
    ProgressView* progress_;
    PlaceholderView* failure_;
};

} // namespace Tavlen
