// What the library source shows in every phase but loaded: needsFolder → "No skins folder" with
// "Open Settings…" ("skins.openSettings"); failed(message) → "Could not read the skin index" with
// the message and "Retry" ("skins.retry", reload()); idle, loading → a centred regular spinner.
//
// Main thread. The browser model outlives the view.
#pragma once

#include "SkinBrowser/SkinBrowserPhase.h"

#include <QWidget>

#include <functional>
#include <optional>

class QStackedLayout;

namespace SkinBrowser {
class SkinBrowserModel;
}

namespace Tavlen {

class PlaceholderView;
class ProgressView;

class SkinBrowserStatusView final : public QWidget {
    Q_OBJECT

public:
    SkinBrowserStatusView(SkinBrowser::SkinBrowserModel& model, std::function<void()> openSettings,
                          QWidget* parent = nullptr);

    void setPhase(const SkinBrowser::SkinBrowserPhase& phase);
    PlaceholderView& placeholder() const { return *placeholder_; }
    ProgressView& spinner() const { return *spinner_; }

private:
    SkinBrowser::SkinBrowserModel& model_;
    std::function<void()> openSettings_;
    QStackedLayout* stack_;
    PlaceholderView* placeholder_;
    ProgressView* spinner_;
    std::optional<SkinBrowser::SkinBrowserPhase> shown_;
};

} // namespace Tavlen
