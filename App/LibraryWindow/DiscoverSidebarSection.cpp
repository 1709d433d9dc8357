/*
 * Adapts the shared discover model to the library sidebar: entries() turns each visible row into a
 * sidebar entry through the given label function once the rows have loaded, control() asks
 * LibrarySidebarRules which control the section shows, and makeControl() builds that widget. Three
 * model signals are folded into one changed() signal that tells the sidebar to rebuild.
 */
#include "DiscoverSidebarSection.h"

#include "LibraryBrowser/DiscoverModel.h"
#include "Widgets/LibraryStyle.h"
#include "Widgets/ProgressView.h"

#include <QCheckBox>
#include <QPushButton>

namespace Tavlen {

DiscoverSidebarSection::DiscoverSidebarSection(std::shared_ptr<LibraryBrowser::DiscoverModel> discover, Label label,
                                               QObject* parent)
    : QObject(parent), discover_(std::move(discover)), label_(std::move(label))
{
    for (auto signal : {&LibraryBrowser::DiscoverModel::rowsChanged, &LibraryBrowser::DiscoverModel::showAllChanged,
                        &LibraryBrowser::DiscoverModel::selectedRowIDChanged})
        connect(discover_.get(), signal, this, [this] { Q_EMIT changed(); });
}

QList<LibrarySidebarRules::Entry> DiscoverSidebarSection::entries() const
{
    QList<LibrarySidebarRules::Entry> result;
    // Any row state other than loaded gives no entries.
    if (discover_->rows().kind != LibraryBrowser::LoadState<QList<MusicBackendKit::RecommendationRow>>::Kind::loaded)
        return result;
    for (const auto& row : discover_->visibleRows())
        result.append(label_(row));
    return result;
}

LibrarySidebarRules::DiscoverControl DiscoverSidebarSection::control(bool libraryConnecting) const
{
    return LibrarySidebarRules::discoverControl(discover_->rows().kind, discover_->hiddenByDefaultCount(),
                                                libraryConnecting);
}

QWidget* DiscoverSidebarSection::makeControl(LibrarySidebarRules::DiscoverControl control, QWidget* parent)
{
    using LibrarySidebarRules::DiscoverControl;
    // Each callback holds a weak pointer, so a click that lands after the model is gone does
    // nothing.
    const std::weak_ptr<LibraryBrowser::DiscoverModel> weak = discover_;
    switch (control) {
    case DiscoverControl::showAll: {
        auto* box = new QCheckBox(tr("Show all rows"), parent);
        box->setObjectName(QStringLiteral("library.discover.showAll"));
        box->setFont(LibraryStyle::caption());
        // The box starts from the model's show-all value; a click sets the model, whose
        // showAllChanged then reaches the sidebar as changed().
        box->setChecked(discover_->showAll());
        // Queued, here and below: the sidebar replaces the control while the model changes.
        connect(
            box, &QCheckBox::clicked, this,
            [weak](bool checked) {
                if (auto discover = weak.lock())
                    discover->setShowAll(checked);
            },
            Qt::QueuedConnection);
        return box;
    }
    case DiscoverControl::retry: {
        auto* button = new QPushButton(tr("Retry"), parent);
        button->setObjectName(QStringLiteral("library.discover.retry"));
        button->setFlat(true);
        connect(
            button, &QPushButton::clicked, this,
            [weak] {
                if (auto discover = weak.lock())
                    discover->reloadRows();
            },
            Qt::QueuedConnection);
        return button;
    }
    case DiscoverControl::progress: {
        auto* progress = new ProgressView(ProgressView::Size::small, parent);
        progress->setObjectName(QStringLiteral("library.discover.progress"));
        return progress;
    }
    case DiscoverControl::none:
        break;
    }
    // none, and any value outside the enum, gives no widget, so the caller receives a null
    // pointer.
    return nullptr;
}

} // namespace Tavlen
