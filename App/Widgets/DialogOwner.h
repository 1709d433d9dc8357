// Where a dialog opened now belongs: to the active window, the one whose command asked for it. It
// stands over that window and holds its input while it is up (window-modal), or every window's
// when asked to (application-modal). With no window active, or a hidden one, it has no owner and
// holds every window's. Being modal, it takes the keyboard when it shows: Qt's xcb platform (6.4)
// activates a modal window as it maps, by itself where no window manager runs.
//
// Main thread.
#pragma once

#include <Qt>

class QWidget;

namespace Tavlen {

struct DialogOwner {
    QWidget* window = nullptr;  // the dialog's parent; null when no window is active
    Qt::WindowModality modality = Qt::ApplicationModal;

    static DialogOwner active(bool applicationModal = false);
};

} // namespace Tavlen
