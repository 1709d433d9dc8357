/*
 * Builds the slim title bar over a pushed detail page: a flat Back button with the platform Back
 * shortcut on the left and a plain-text title in the headline font taking the rest of the row,
 * while the owner decides when Back shows, what it does and what the title says.
 */
#include "DetailTitleBar.h"

#include "Widgets/LibraryStyle.h"
#include "Widgets/ElidedLabel.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QToolButton>

namespace Tavlen {

DetailTitleBar::DetailTitleBar(QWidget* parent)
    : QWidget(parent), back_(new QToolButton(this)), title_(new ElidedLabel(this))
{
    setObjectName(QStringLiteral("library.detail.title"));
    back_->setObjectName(QStringLiteral("library.detail.back"));
    back_->setToolTip(tr("Back"));
    back_->setAccessibleName(tr("Back"));
    back_->setIcon(QIcon::fromTheme(QStringLiteral("go-previous")));
    // With the default icon-only style the text shows only when the theme offers no "go-previous"
    // icon.
    back_->setText(QStringLiteral("‹"));
    back_->setShortcut(QKeySequence::Back);
    back_->setAutoRaise(true);
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(LibraryStyle::headline());
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(back_);
    // Stretch 1 gives the title all the width left beyond Back.
    layout->addWidget(title_, 1);
}

} // namespace Tavlen
