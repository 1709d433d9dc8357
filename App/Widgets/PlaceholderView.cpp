/*
 * Builds one column: symbol, title, description and a row of action buttons, between two equal
 * stretches that keep the content centred vertically. setContent refills the labels and removes
 * every button, and addAction appends to the row, so a caller sets the content first and adds its
 * actions after.
 */
#include "PlaceholderView.h"

#include "LibraryStyle.h"
#include "SymbolIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Tavlen {

PlaceholderView::PlaceholderView(QWidget* parent)
    : QWidget(parent), icon_(new QLabel(this)), title_(new QLabel(this)), description_(new QLabel(this)),
      actions_(new QBoxLayout(QBoxLayout::LeftToRight))
{
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    icon_->setAlignment(Qt::AlignCenter);
    LibraryStyle::makeSecondary(*icon_);
    title_->setFont(LibraryStyle::title3());
    title_->setTextFormat(Qt::PlainText);
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    description_->setTextFormat(Qt::PlainText);
    description_->setAlignment(Qt::AlignCenter);
    description_->setWordWrap(true);
    LibraryStyle::makeSecondary(*description_);
    layout->addWidget(icon_);
    layout->addWidget(title_);
    layout->addWidget(description_);
    layout->addLayout(actions_);
    // Centred at its own width: buttons never stretch across the column.
    layout->setAlignment(actions_, Qt::AlignHCenter);
    layout->addStretch(1);
}

void PlaceholderView::setContent(const QString& symbol, const QString& title, const QString& description)
{
    // The resolved name is what symbol() returns and what the widget is tagged with, so both match
    // the pixmap shown.
    symbol_ = SymbolIcon::resolvedName(symbol);
    SymbolIcon::tag(*this, symbol_);
    icon_->setPixmap(SymbolIcon::icon(symbol_).pixmap(48, 48));
    title_->setText(title);
    setAccessibleName(title);
    description_->setText(description);
    // An empty description is hidden, so it leaves no blank line in the column.
    description_->setVisible(!description.isEmpty());
    while (actions_->count() > 0) {
        // Later: the click that led here may still be running in the button.
        QLayoutItem* item = actions_->takeAt(0);
        // Hidden so the old button leaves the view at once; the layout item is freed here, and
        // only the widget waits for the event loop.
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
}

QPushButton* PlaceholderView::addAction(const QString& title, const QString& objectName,
                                        std::function<void()> action)
{
    auto* button = new QPushButton(title, this);
    button->setObjectName(objectName);
    button->setAccessibleName(title);
    // The action moves into the lambda, which the connection holds for as long as the button
    // lives.
    connect(button, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    actions_->addWidget(button);
    return button;
}

void PlaceholderView::setActionsStacked(bool stacked)
{
    actions_->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

QString PlaceholderView::title() const
{
    return title_->text();
}

QString PlaceholderView::description() const
{
    return description_->text();
}

} // namespace Tavlen
