// A one-line label that ends its text with "…" where the width it is given runs out, instead of
// cutting it mid-word or widening its layout: its minimum width is that of a few characters and
// its preferred width the whole text's, so a long title never squeezes the columns beside it.
// text() and the accessible name stay the whole text; while the text is cut, the tooltip shows
// it whole, as plain text (unless the label has a tooltip of its own). The text is shown as
// Support::shownOnOneLine has it: names from tags and servers keep to the line and to the label.
//
// Main thread.
#pragma once

#include <QLabel>

namespace Tavlen {

class ElidedLabel final : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    // The text as drawn at the current width.
    QString shownText() const;
    bool isElided() const;

    // QLabel's hint, for the text as shown: one line.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect textRect() const;
};

} // namespace Tavlen
