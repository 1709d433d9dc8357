// The bar over a pushed page of the library window's detail column ("library.detail.title"):
// Back ("library.detail.back", the standard Back shortcut) and the page's title in the
// headline font. The owner decides when Back shows and what it does.
#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace Tavlen {

class DetailTitleBar final : public QWidget {
    Q_OBJECT

public:
    explicit DetailTitleBar(QWidget* parent = nullptr);

    QToolButton* back() const { return back_; }
    QLabel* title() const { return title_; }

private:
    QToolButton* back_;
    QLabel* title_;
};

} // namespace Tavlen
