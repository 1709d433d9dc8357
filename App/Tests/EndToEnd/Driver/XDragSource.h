// Another program's drag of files, as a file manager makes one: files offered as "text/uri-list"
// and dropped on a window through the XDND protocol (version 5), spoken over xcb from this
// process. The source is an unmapped window of its own that owns the XdndSelection; it sends
// XdndEnter and XdndPosition to the target window (which must carry XdndAware), waits for the
// target's XdndStatus, then drops (XdndDrop) when the target accepts, or leaves (XdndLeave) when it
// refuses, as a source does when the button is released over a refusing window, and waits for
// XdndFinished. It answers the target's requests for the data whenever they come (Qt reads the
// files already while it decides on the drag). No window manager takes part: the
// messages go from client to client, so the drop works on a bare display server and under a
// window manager alike. Every wait is bounded.
#pragma once

#include <QList>
#include <QPoint>
#include <QUrl>

#include <cstdint>
#include <optional>

namespace TavlenEndToEnd {

class XDragSource {
public:
    struct Outcome {
        bool accepted = false;  // the target's XdndStatus accepted the drag at the point
        bool dropped = false;   // the target's XdndFinished reported the drop as taken
        bool dataRequested = false;  // the target asked for the files
    };

    // Drags `urls` over `target` (a top-level window of the program) to the point on the screen
    // and releases there; none when the target is no drop target (no XdndAware) or a reply did not
    // come within `boundMilliseconds`.
    static std::optional<Outcome> drop(std::uint32_t target, QPoint screen, const QList<QUrl>& urls,
                                       int boundMilliseconds);
};

} // namespace TavlenEndToEnd
