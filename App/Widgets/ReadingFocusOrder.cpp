// Reading-order Tab chains over a window's blocks.
#include "Widgets/ReadingFocusOrder.h"

#include <QApplication>

#include <algorithm>

namespace Tavlen {

namespace {

// A candidate with its rectangle, taken once so the sorts compare fixed geometry.
struct Placed {
    QWidget* widget;
    QRect rect;  // in the window's coordinates
};

// Rows from top to bottom, each from left to right.
QList<QWidget*> inReadingOrder(QList<Placed> placed)
{
    // Sorted by top edge; the stable sort keeps the findChildren order among equal tops.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.rect.top() < b.rect.top(); });
    QList<QWidget*> ordered;
    qsizetype rowStart = 0;
    while (rowStart < placed.size()) {
        // The row takes its bottom from its first, topmost widget. Example: a first widget at top
        // 10, height 20 (bottom 29) takes one at top 15, height 10 (centre 19), but not one at top
        // 25, height 20 (centre 34).
        const QRect row = placed[rowStart].rect;
        qsizetype rowEnd = rowStart + 1;
        while (rowEnd < placed.size() && placed[rowEnd].rect.center().y() <= row.bottom())
            ++rowEnd;
        std::stable_sort(placed.begin() + rowStart, placed.begin() + rowEnd,
                         [](const Placed& a, const Placed& b) { return a.rect.left() < b.rect.left(); });
        for (qsizetype i = rowStart; i < rowEnd; ++i)
            ordered.append(placed[i].widget);
        rowStart = rowEnd;
    }
    return ordered;
}

} // namespace

bool ReadingFocusOrder::takesTabFocus(const QWidget& widget)
{
    // A bitwise test: StrongFocus and WheelFocus include TabFocus, while ClickFocus alone does
    // not.
    return (widget.focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget.isVisible() && widget.isEnabled()
        && !widget.size().isEmpty() && !widget.focusProxy();
}

QList<QWidget*> ReadingFocusOrder::chain(const QList<QWidget*>& blocks)
{
    QList<QWidget*> result;
    for (QWidget* block : blocks) {
        if (!block || !block->isVisible())
            continue;
        QList<Placed> placed;
        QList<QWidget*> candidates = block->findChildren<QWidget*>();
        // The block itself leads the candidates, so a block that takes the focus sorts among its
        // children.
        candidates.prepend(block);
        for (QWidget* widget : std::as_const(candidates)) {
            // Widgets of a sheet or dialog over the window are the sheet's own.
            if (widget->window() == block->window() && takesTabFocus(*widget) && !result.contains(widget))
                placed.append({widget, QRect(widget->mapTo(widget->window(), QPoint()), widget->size())});
        }
        result.append(inReadingOrder(std::move(placed)));
    }
    return result;
}

void ReadingFocusOrder::focusFirstIfElsewhere(const QList<QWidget*>& blocks)
{
    const QList<QWidget*> widgets = chain(blocks);
    if (widgets.isEmpty())
        return;
    // Walks up from the window's focus widget, so focus inside a chain widget counts as being on
    // the chain.
    for (QWidget* w = widgets.first()->window()->focusWidget(); w; w = w->parentWidget()) {
        if (widgets.contains(w))
            return;
    }
    widgets.first()->setFocus(Qt::OtherFocusReason);
}

bool ReadingFocusOrder::move(const QList<QWidget*>& blocks, bool next)
{
    QWidget* focused = QApplication::focusWidget();
    if (!focused)
        return false;
    const QList<QWidget*> widgets = chain(blocks);
    // The focus may be on a part of a chain widget (an item view's editor or index widget).
    qsizetype at = -1;
    for (QWidget* w = focused; w && at < 0; w = w->parentWidget())
        at = widgets.indexOf(w);
    if (at < 0)
        return false;
    const qsizetype count = widgets.size();
    // Example with 4 widgets and the focus at 0: next gives 1, previous gives (0 + 3) % 4 = 3, the
    // last. Adding count - 1 keeps the index from going negative.
    QWidget* target = widgets.at((at + (next ? 1 : count - 1)) % count);
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace Tavlen
