#include "DialogOwner.h"

#include <QApplication>
#include <QWidget>

namespace Tavlen {

DialogOwner DialogOwner::active(bool applicationModal)
{
    QWidget* window = QApplication::activeWindow();
    // A dialog that has just closed can still be the active window while its deletion is
    // queued; one opened over it would go with it.
    if (window && !window->isVisible())
        window = nullptr;
    return {window, applicationModal || !window ? Qt::ApplicationModal : Qt::WindowModal};
}

} // namespace Tavlen
