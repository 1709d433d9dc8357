#include "WindowContentScroll.h"

#include <QApplication>

namespace Tavlen {

WindowContentScroll::WindowContentScroll(QWidget* content, QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setFocusPolicy(Qt::NoFocus);
    if (content)
        setWidget(content);
    // The focus moving inside the content, by Tab or by a view handing it on, brings its widget
    // into view (QScrollArea does that only for the Tab it handles itself).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && widget() && widget()->isAncestorOf(now))
            ensureWidgetVisible(now);
    });
}

QSize WindowContentScroll::sizeHint() const
{
    const QWidget* content = widget();
    return content ? content->sizeHint().expandedTo(minimumSizeHint()) : QScrollArea::sizeHint();
}

QSize WindowContentScroll::minimumSizeHint() const
{
    const QWidget* content = widget();
    if (!content)
        return QScrollArea::minimumSizeHint();
    QSize least = content->minimumSizeHint();
    if (content->minimumWidth() > 0)
        least.setWidth(content->minimumWidth());
    if (content->minimumHeight() > 0)
        least.setHeight(content->minimumHeight());
    return least;
}

} // namespace Tavlen
