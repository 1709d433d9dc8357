// The fallback port over the real LibraryFallbackController: its notices reach the player
// model's handler as text and detail. Main thread.
#pragma once

#include "Ports/FallbackPort.h"

#include <memory>

namespace LibraryBrowser {
class LibraryFallbackController;
}

namespace Tavlen {

class FallbackControllerAdapter final : public FallbackPort {
public:
    explicit FallbackControllerAdapter(std::shared_ptr<LibraryBrowser::LibraryFallbackController> controller);

    // FallbackPort
    void start() override;
    void settingsChanged() override;
    void retryNow() override;
    void setOnNotice(NoticeHandler handler) override;
    void report(std::exception_ptr error, const QString& sourceID) override;

private:
    std::shared_ptr<LibraryBrowser::LibraryFallbackController> controller_;
};

} // namespace Tavlen
