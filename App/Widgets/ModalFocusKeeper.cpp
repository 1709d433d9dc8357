#include "ModalFocusKeeper.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace Tavlen {

namespace {

// Whether the modal widget blocks the window: every other window when it is application-modal,
// the windows it stands over when it is window-modal; never its own windows (its menus, its
// completer, a dialog opened over it).
bool modalFocusBlocks(const QWidget& modal, const QWindow& window)
{
    for (const QWindow* own = &window; own; own = own->transientParent())
        if (own == modal.windowHandle())
            return false;
    if (modal.windowModality() == Qt::ApplicationModal)
        return true;
    for (const QWidget* below = modal.parentWidget(); below; below = below->parentWidget())
        if (below->window()->windowHandle() == &window)
            return true;
    return false;
}

} // namespace

ModalFocusKeeper::ModalFocusKeeper(QObject* parent) : QObject(parent)
{
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &ModalFocusKeeper::follow);
}

void ModalFocusKeeper::follow(QWindow* focused)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!focused || !modal || !modal->windowHandle() || !modalFocusBlocks(*modal, *focused))
        return;
    modal->activateWindow();
}

} // namespace Tavlen
