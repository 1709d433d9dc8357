/*
 * Shows a path on a single-line label, elided in the middle to the current contents width. setPath
 * and every resize run elide() again. path_ always keeps the whole text, which the tooltip,
 * sizeHint and copy() use. The Copy key sequence and the context menu's action both end in copy().
 */
#include "Settings/PathLabel.h"
#include "Widgets/PlainMarkup.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>

namespace Tavlen {

PathLabel::PathLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setFocusPolicy(Qt::ClickFocus);
    // Ignored horizontally lets layouts shrink the label below its sizeHint, the full path's
    // width; elide() then shortens the shown text to fit.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void PathLabel::setPath(const QString& path)
{
    // Skips only when the path is unchanged and already shown; a label whose text is still empty
    // goes through, so elide() runs at least once.
    if (path_ == path && !text().isEmpty())
        return;
    path_ = path;
    setToolTip(PlainMarkup::from(path_));
    elide();
    updateGeometry();
}

void PathLabel::copy() const
{
    QGuiApplication::clipboard()->setText(path_);
}

QSize PathLabel::minimumSizeHint() const
{
    // The narrowest useful label is one character on each side of the ellipsis.
    return {fontMetrics().horizontalAdvance(QStringLiteral("M\u2026M")), fontMetrics().height()};
}

QSize PathLabel::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(path_), fontMetrics().height()};
}

void PathLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void PathLabel::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        copy();
        event->accept();
        return;
    }
    QLabel::keyPressEvent(event);
}

void PathLabel::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(tr("Copy"), this, &PathLabel::copy);
    menu.exec(event->globalPos());
}

void PathLabel::elide()
{
    const int width = contentsRect().width();
    const QString shown = width > 0 ? fontMetrics().elidedText(path_, Qt::ElideMiddle, width) : path_;
    if (text() != shown)
        setText(shown);
}

} // namespace Tavlen
