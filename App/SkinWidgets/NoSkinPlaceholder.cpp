/*
 * Lays out a centred column of a title row, a wrapped description and a button row, fixes the
 * widget's size from skin pixels times scale, and paints a rounded background behind them. The
 * width in skin pixels defaults to 275 and is kept in widthSkinPixels_, so the two setFrame
 * overloads share it: the three-argument one stores a new width, the two-argument one reuses the
 * stored one.
 */
#include "NoSkinPlaceholder.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace Tavlen {

NoSkinPlaceholder::NoSkinPlaceholder(const QString& description, int heightSkinPixels,
                                     double scale, QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    auto* column = new QVBoxLayout(this);
    column->setAlignment(Qt::AlignCenter);

    auto* titleRow = new QHBoxLayout;
    titleRow->setAlignment(Qt::AlignCenter);
    const QIcon icon = QIcon::fromTheme(QStringLiteral("preferences-desktop-theme"));
    // The icon label is added only when the theme supplies the icon, sized by the style's
    // small-icon metric.
    if (!icon.isNull()) {
        auto* iconLabel = new QLabel(this);
        const int side = style()->pixelMetric(QStyle::PM_SmallIconSize);
        iconLabel->setPixmap(icon.pixmap(side, side));
        titleRow->addWidget(iconLabel);
    }
    auto* title = new QLabel(QStringLiteral("No Skin Loaded"), this);
    title->setTextFormat(Qt::PlainText);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    titleRow->addWidget(title);
    column->addLayout(titleRow);

    description_ = new QLabel(this);
    description_->setTextFormat(Qt::PlainText);
    description_->setWordWrap(true);
    description_->setAlignment(Qt::AlignCenter);
    description_->setText(description);
    column->addWidget(description_);

    // Kept so addButton can append to the row after construction.
    buttons_ = new QHBoxLayout;
    buttons_->setAlignment(Qt::AlignCenter);
    column->addLayout(buttons_);

    setFrame(heightSkinPixels, scale);
}

QPushButton* NoSkinPlaceholder::addButton(const QString& title, const QString& objectName,
                                          std::function<void()> action)
{
    auto* button = new QPushButton(title, this);
    button->setFocusPolicy(Qt::NoFocus);
    if (!objectName.isEmpty())
        button->setObjectName(objectName);
    // The action is moved into the lambda; an empty function makes a click do nothing.
    connect(button, &QPushButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
    buttons_->addWidget(button);
    return button;
}

void NoSkinPlaceholder::setDescription(const QString& description)
{
    description_->setText(description);
}

QString NoSkinPlaceholder::description() const
{
    return description_->text();
}

void NoSkinPlaceholder::setFrame(int heightSkinPixels, double scale)
{
    // Each side is rounded on its own: height 116 at scale 2 gives 550 × 232, and 275 at scale 1.5
    // gives 412.5, rounded to 413.
    setFixedSize(int(std::lround(widthSkinPixels_ * scale)), int(std::lround(heightSkinPixels * scale)));
}

void NoSkinPlaceholder::setFrame(int widthSkinPixels, int heightSkinPixels, double scale)
{
    // The stored width also governs every later two-argument setFrame.
    widthSkinPixels_ = widthSkinPixels;
    setFrame(heightSkinPixels, scale);
}

void NoSkinPlaceholder::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Window));
    // The radius 8 is in widget pixels and does not follow the scale.
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}

} // namespace Tavlen
