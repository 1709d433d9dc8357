/*
 * Builds a fixed-size two-column grid from the track record's rows: each row's label goes in
 * column 0 and its value in column 1, and only column 1 stretches. Once every row is added, the
 * grid's height is measured at the class's fixed width and the widget is locked to that size, so a
 * host can read a final size before it shows.
 */
#include "FileInfoView.h"

#include "Support/ControlCharacters.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QPalette>

namespace Tavlen {

FileInfoView::FileInfoView(const AudioCore::TrackInfo& info, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fileInfo.view"));
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    grid->setContentsMargins(16, 16, 16, 16);
    int row = 0;
    for (const AudioCore::TrackInfo::Row& entry : info.rows()) {
        auto* label = new QLabel(entry.label, this);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QPalette dimmed = label->palette();
        // The label copies its own palette and swaps in the placeholder-text colour as its text
        // colour.
        dimmed.setColor(QPalette::WindowText, dimmed.color(QPalette::PlaceholderText));
        label->setPalette(dimmed);
        // A tag's value wraps where the width ends, never at a break of its own.
        auto* value = new QLabel(Support::shownOnOneLine(entry.value), this);
        value->setTextFormat(Qt::PlainText);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        value->setWordWrap(true);
        value->setObjectName(QStringLiteral("fileInfo.value"));
        grid->addWidget(label, row, 0);
        grid->addWidget(value, row, 1);
        ++row;
    }
    // Column 1 takes all spare width, so the labels stay as narrow as their text.
    grid->setColumnStretch(1, 1);
    // Wrapped values make height depend on width, so the layout is asked at 320; without
    // height-for-width, the size hint's height is used. Both include the 16 px top and bottom
    // margins.
    const int height = grid->hasHeightForWidth() ? grid->totalHeightForWidth(width) : grid->totalSizeHint().height();
    setFixedSize(width, height);
}

} // namespace Tavlen
