/*
 * Lays out a fixed-size bar and a label that starts hidden in one row between two stretches, so
 * both stay centred horizontally. The label appears once setLabel gives it text.
 */
#include "ProgressView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

namespace Tavlen {

ProgressView::ProgressView(Size size, QWidget* parent) : QWidget(parent), size_(size), label_(new QLabel(this))
{
    auto* layout = new QHBoxLayout(this);
    if (size == Size::small)
        layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QProgressBar(this);
    bar->setObjectName(QStringLiteral("progress"));
    // A range of 0 to 0 makes QProgressBar show a busy indicator instead of a value.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(size == Size::small ? QSize(48, 8) : QSize(96, 12));
    label_->setTextFormat(Qt::PlainText);
    label_->hide();
    layout->addStretch(1);
    layout->addWidget(bar);
    layout->addWidget(label_);
    layout->addStretch(1);
}

void ProgressView::setLabel(const QString& label)
{
    label_->setText(label);
    label_->setVisible(!label.isEmpty());
    setAccessibleName(label);
}

QString ProgressView::label() const
{
    return label_->text();
}

} // namespace Tavlen
