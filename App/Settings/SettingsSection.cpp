/*
 * Builds one titled group of settings rows: a bold header label, a styled frame whose vertical
 * layout holds the rows, and a wrapping footer caption, stacked with no outer margins. The header
 * shows only when its text is non-empty. The footer stays hidden until setFooter gives it text.
 * The static helpers make plain-text labels, horizontal rows and text colours for callers that
 * build rows.
 */
#include "Settings/SettingsSection.h"

#include "Widgets/LibraryStyle.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace Tavlen {

SettingsSection::SettingsSection(const QString& header, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    // No margins, so the header, frame and footer sit flush with the section's own edges.
    layout->setContentsMargins(0, 0, 0, 0);
    header_ = label(header, this);
    QFont bold = header_->font();
    bold.setBold(true);
    header_->setFont(bold);
    header_->setObjectName(QStringLiteral("settingsSectionHeader"));
    // An empty header is hidden so it takes no space above the frame.
    header_->setVisible(!header.isEmpty());
    layout->addWidget(header_);

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    body_ = frame;
    // Rows go into the frame's own layout, not the outer one, so they appear inside the panel.
    rows_ = new QVBoxLayout(frame);
    layout->addWidget(frame);

    // The footer wraps, since a caption can be longer than the content width.
    footer_ = label(QString(), this, true);
    footer_->setObjectName(QStringLiteral("settingsSectionFooter"));
    LibraryStyle::makeSecondaryCaption(*footer_);
    footer_->hide();
    layout->addWidget(footer_);
}

QWidget* SettingsSection::addRow(QWidget* row)
{
    // The row becomes the frame's child, so it is shown and destroyed with the section.
    row->setParent(body_);
    rows_->addWidget(row);
    return row;
}

QLabel* SettingsSection::setFooter(const QString& text)
{
    setText(*footer_, text);
    footer_->setVisible(!text.isEmpty());
    return footer_;
}

QLabel* SettingsSection::label(const QString& text, QWidget* parent, bool wrap)
{
    auto* made = new QLabel(parent);
    // Plain text, so any markup in the text is shown literally.
    made->setTextFormat(Qt::PlainText);
    made->setWordWrap(wrap);
    made->setText(text);
    return made;
}

QWidget* SettingsSection::hbox(std::initializer_list<QWidget*> items, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* item : items) {
        // A null item becomes a stretch of factor 1: {a, nullptr, b} puts a at the left edge and b
        // at the right.
        if (item)
            layout->addWidget(item, 0, Qt::AlignVCenter);
        else
            layout->addStretch(1);
    }
    return row;
}

void SettingsSection::setSecondary(QWidget& widget, bool secondary)
{
    if (secondary) {
        LibraryStyle::makeSecondary(widget);
        return;
    }
    // A default QPalette replaces whatever palette was set earlier, so this also undoes setRed,
    // and setRed(false) likewise undoes the secondary colour.
    widget.setPalette(QPalette());
}

void SettingsSection::setRed(QWidget& widget, bool red)
{
    if (!red) {
        widget.setPalette(QPalette());
        return;
    }
    QPalette palette = widget.palette();
    // Both roles are set: WindowText colours labels and Text colours text-entry widgets.
    palette.setColor(QPalette::WindowText, Qt::red);
    palette.setColor(QPalette::Text, Qt::red);
    widget.setPalette(palette);
}

void SettingsSection::setText(QLabel& label, const QString& text)
{
    // Comparing first skips a redundant setText when callers such as a redraw pass the same text
    // again.
    if (label.text() != text)
        label.setText(text);
}

} // namespace Tavlen
