/*
 * Builds a horizontal strip with the owner's labels, then a stretch, then a spinner and a progress
 * label. The constructor lays out the stretch, spinner and progress label once. addLabel inserts
 * each new label at index labelCount_, ahead of the stretch, so labels stay in the order they were
 * added. updateIndexing shows or hides the spinner and the progress label together. It runs at
 * construction and again on both of the library's change signals.
 */
#include "SkinsStatusBar.h"

#include "Widgets/LibraryStyle.h"
#include "Widgets/ProgressView.h"
#include "Controllers/SkinLibraryModel.h"

#include <QHBoxLayout>
#include <QLabel>

namespace Tavlen {

SkinsStatusBar::SkinsStatusBar(const QString& objectName, SkinLibraryModel* library, QWidget* parent)
    : QWidget(parent), library_(library), layout_(new QHBoxLayout(this)),
      spinner_(new ProgressView(ProgressView::Size::small, this)), progress_(new QLabel(this))
{
    setObjectName(objectName);
    setFont(LibraryStyle::callout());
    layout_->setContentsMargins(12, 6, 12, 6);
    layout_->setSpacing(8);
    spinner_->setObjectName(objectName + QStringLiteral(".indexing"));
    progress_->setObjectName(objectName + QStringLiteral(".progress"));
    progress_->setTextFormat(Qt::PlainText);
    LibraryStyle::makeSecondary(*progress_);
    layout_->addStretch(1);
    layout_->addWidget(spinner_);
    layout_->addWidget(progress_);
    if (library_) {
        connect(library_, &SkinLibraryModel::isIndexingChanged, this, &SkinsStatusBar::updateIndexing);
        connect(library_, &SkinLibraryModel::progressChanged, this, &SkinsStatusBar::updateIndexing);
    }
    // Run once here so the first state is right even when no signal ever fires or the library is
    // null.
    updateIndexing();
}

QLabel* SkinsStatusBar::addLabel(const QString& name, bool secondary, const QString& text)
{
    auto* label = new QLabel(text, this);
    label->setObjectName(objectName() + QLatin1Char('.') + name);
    label->setTextFormat(Qt::PlainText);
    if (secondary)
        LibraryStyle::makeSecondary(*label);
    // The first label goes in at index 0, the second at 1, and so on; the stretch moves one place
    // right each time, so labels never land after it.
    layout_->insertWidget(labelCount_++, label);
    return label;
}

void SkinsStatusBar::updateIndexing()
{
    // library_ is a QPointer, so a library that has been destroyed reads as null here, and both
    // widgets are hidden.
    const bool indexing = library_ && library_->isIndexing();
    spinner_->setVisible(indexing);
    progress_->setVisible(indexing);
    if (indexing)
        progress_->setText(library_->progressText().value_or(QStringLiteral("Indexing\u2026")));
}

} // namespace Tavlen
