// The library fallback controller as the player model reaches it: starting it, re-reading the
// configured sources, probing again at once, and the notices it makes when the active source
// changes by fallback or restore. Main thread.
#pragma once

#include <QString>

#include <exception>

#include <functional>
#include <optional>

namespace Tavlen {

class FallbackPort {
public:
    using NoticeHandler = std::function<void(const QString& text, const std::optional<QString>& detail)>;

    virtual ~FallbackPort() = default;

    virtual void start() = 0;
    // Re-evaluates which library sources are configured.
    virtual void settingsChanged() = 0;
    // Probes the sources ahead of the active one again at once.
    virtual void retryNow() = 0;
    // Replaces the notice handler.
    virtual void setOnNotice(NoticeHandler handler) = 0;

    // Outputs, following and one-owner playback
    // A failure of a request to the source `sourceID`: an unreachable or unauthorized error of
    // the active source starts its failure handling; other errors are ignored.
    virtual void report(std::exception_ptr error, const QString& sourceID) = 0;
};

} // namespace Tavlen
