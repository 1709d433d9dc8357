/*
 * Keeps the "On This Network" section in step with the discovery model. offersChanged rebuilds one
 * row per offer and redraws the status lines, while a change in search state only redraws. A
 * change to the configured servers asks discovery to recompute its offers, which comes back here
 * as offersChanged. SettingsRules picks the status line from three flags: whether there are
 * offers, whether a search is running, and whether one has finished.
 */
#include "Settings/DiscoveredServersSection.h"

#include "Widgets/LibraryStyle.h"
#include "Widgets/ProgressView.h"
#include "Settings/DiscoveredServerRow.h"
#include "Settings/SettingsRules.h"
#include "Settings/SettingsSection.h"

#include "MusicAssistantKit/Discovery/MusicAssistantDiscoveryModel.h"
#include "MusicAssistantKit/Settings/MusicAssistantSettingsModel.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace Tavlen {

DiscoveredServersSection::DiscoveredServersSection(MusicAssistantKit::MusicAssistantDiscoveryModel& discovery,
                                                   MusicAssistantKit::MusicAssistantSettingsModel& settings,
                                                   QWidget* parent)
    : QWidget(parent), discovery_(discovery), settings_(settings)
{
    setObjectName(QStringLiteral("discoveredServersSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    section_ = new SettingsSection(tr("On This Network"), this);
    layout->addWidget(section_);
    // The indicator, the none-found line and the rows container are all added once, here. redraw
    // only toggles their visibility, and rebuildRows only replaces the container's children.
    looking_ = new ProgressView(ProgressView::Size::small);
    looking_->setObjectName(QStringLiteral("discoveredLooking"));
    looking_->setLabel(tr("Looking for Music Assistant servers\u2026"));
    section_->addRow(looking_);
    noneFound_ = SettingsSection::label(tr("No other servers found."));
    noneFound_->setObjectName(QStringLiteral("discoveredNoneFound"));
    LibraryStyle::makeSecondary(*noneFound_);
    section_->addRow(noneFound_);
    rows_ = new QWidget;
    auto* rowsLayout = new QVBoxLayout(rows_);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    section_->addRow(rows_);
    section_->setFooter(tr("After adding, paste the server's token and press Test Connection. The token is sent only "
                           "to the server that was tested."));

    using Discovery = MusicAssistantKit::MusicAssistantDiscoveryModel;
    connect(&discovery_, &Discovery::offersChanged, this, [this] {
        rebuildRows();
        redraw();
    });
    connect(&discovery_, &Discovery::isSearchingChanged, this, &DiscoveredServersSection::redraw);
    connect(&discovery_, &Discovery::hasSearchedChanged, this, &DiscoveredServersSection::redraw);
    connect(&settings_, &MusicAssistantKit::MusicAssistantSettingsModel::serversChanged, this,
            [this] { discovery_.refreshOffers(); });
    // The first rebuild and redraw show whatever offers the model already holds, without waiting
    // for a signal.
    rebuildRows();
    redraw();
}

void DiscoveredServersSection::redraw()
{
    const SettingsRules::SectionStatus status =
        SettingsRules::sectionStatus(!discovery_.offers().isEmpty(), discovery_.isSearching(), discovery_.hasSearched());
    // Any status other than looking or noneFound hides both lines, leaving only the rows.
    looking_->setVisible(status == SettingsRules::SectionStatus::looking);
    noneFound_->setVisible(status == SettingsRules::SectionStatus::noneFound);
}

void DiscoveredServersSection::rebuildRows()
{
    // Rows go with deleteLater: the press of a row's own button may be what changed the offers.
    for (DiscoveredServerRow* old : rows_->findChildren<DiscoveredServerRow*>(Qt::FindDirectChildrenOnly)) {
        // Hiding and unparenting take the old row out of the layout and out of findChildren at
        // once, so a later rebuild never finds it while its deletion is still pending.
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    // The add callback holds the models by QPointer and the offer by value. It never touches this
    // section, and it skips any model that has been destroyed by the time the click runs.
    QPointer<MusicAssistantKit::MusicAssistantDiscoveryModel> discovery(&discovery_);
    QPointer<MusicAssistantKit::MusicAssistantSettingsModel> settings(&settings_);
    for (const auto& offer : discovery_.offers()) {
        auto* row = new DiscoveredServerRow(offer, tr("Add"), [discovery, settings, offer] {
            if (settings)
                settings->addDiscoveredServer(offer);
            if (discovery)
                discovery->refreshOffers();
        }, rows_);
        rows_->layout()->addWidget(row);
    }
}

} // namespace Tavlen
