/*
 * Drives the library window's discovery banner from one flag, started_, and the two models. A
 * press sets the flag and starts or repeats the search; going away clears it and stops discovery.
 * Every change of offers or address proposals rebuilds the rows and redraws, while search-state
 * changes only redraw. Rows exist only while started, with proposals above offers. The spinner,
 * the button's enabled state and the none-found line come from SettingsRules applied to started_
 * and the search flags.
 */
#include "Settings/LibraryDiscoveryBanner.h"

#include "Widgets/LibraryStyle.h"
#include "Widgets/ProgressView.h"
#include "Settings/AddressProposalRow.h"
#include "Settings/DiscoveredServerRow.h"
#include "Settings/SettingsSection.h"

#include "MusicAssistantKit/Discovery/MusicAssistantDiscoveryModel.h"
#include "MusicAssistantKit/Settings/MusicAssistantSettingsModel.h"

#include <QHideEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace Tavlen {

LibraryDiscoveryBanner::LibraryDiscoveryBanner(MusicAssistantKit::MusicAssistantDiscoveryModel& discovery,
                                               MusicAssistantKit::MusicAssistantSettingsModel& settings,
                                               std::function<void()> openSettings, QWidget* parent)
    : QWidget(parent), discovery_(discovery), settings_(settings), openSettings_(std::move(openSettings))
{
    setObjectName(QStringLiteral("libraryDiscoveryBanner"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::AlternateBase);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(6);

    spinner_ = new ProgressView(ProgressView::Size::small);
    spinner_->setObjectName(QStringLiteral("bannerSpinner"));
    find_ = new QPushButton(tr("Find Servers on This Network"));
    find_->setObjectName(QStringLiteral("library.findServers"));
    connect(find_, &QPushButton::clicked, this, &LibraryDiscoveryBanner::press);
    layout->addWidget(SettingsSection::hbox(
        {SettingsSection::label(tr("No Music Assistant server reachable on this network."), nullptr, true), nullptr,
         spinner_, find_}));

    rows_ = new QWidget;
    auto* rowsLayout = new QVBoxLayout(rows_);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rows_);
    noneFound_ = SettingsSection::label(tr("No servers found."));
    noneFound_->setObjectName(QStringLiteral("bannerNoneFound"));
    LibraryStyle::makeSecondary(*noneFound_);
    layout->addWidget(noneFound_);

    using Discovery = MusicAssistantKit::MusicAssistantDiscoveryModel;
    connect(&discovery_, &Discovery::offersChanged, this, [this] {
        rebuildRows();
        redraw();
    });
    connect(&settings_, &MusicAssistantKit::MusicAssistantSettingsModel::addressProposalsChanged, this, [this] {
        rebuildRows();
        redraw();
    });
    connect(&discovery_, &Discovery::isSearchingChanged, this, &LibraryDiscoveryBanner::redraw);
    connect(&discovery_, &Discovery::hasSearchedChanged, this, &LibraryDiscoveryBanner::redraw);
    rebuildRows();
    redraw();
}

LibraryDiscoveryBanner::~LibraryDiscoveryBanner()
{
    // Destruction goes through goAway, so a banner destroyed while started still calls stop();
    // goAway does nothing when the banner is not started.
    goAway();
}

SettingsRules::BannerState LibraryDiscoveryBanner::state() const
{
    return SettingsRules::bannerState(started_, discovery_.isSearching(), discovery_.hasSearched());
}

void LibraryDiscoveryBanner::press()
{
    // Only the first press after construction or after goAway calls start(), so each start() is
    // paired with exactly one stop() in goAway.
    if (!started_) {
        started_ = true;
        discovery_.start();
    } else {
        discovery_.searchAgain();
    }
    // Rebuilding right after the press fills the rows container, empty until now, with the
    // proposals and any offers already known, before any signal arrives.
    rebuildRows();
    redraw();
}

void LibraryDiscoveryBanner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Spontaneous hides come from the window system, for example minimizing, and they leave the
    // search running; only a hide caused by the program ends it.
    if (event->spontaneous())
        return;
    goAway();
    // goAway has cleared started_, so the rebuild removes every row and adds none, and redraw
    // hides the container; the banner is idle for its next show.
    rebuildRows();
    redraw();
}

void LibraryDiscoveryBanner::goAway()
{
    if (!started_)
        return;
    started_ = false;
    discovery_.stop();
}

void LibraryDiscoveryBanner::redraw()
{
    const SettingsRules::BannerState now = state();
    spinner_->setVisible(now == SettingsRules::BannerState::searching);
    find_->setEnabled(SettingsRules::bannerButtonEnabled(now));
    rows_->setVisible(started_);
    // Proposals count as well as offers, so a banner listing only an address proposal does not
    // also say that nothing was found.
    noneFound_->setVisible(SettingsRules::bannerShowsNoneFound(
        now, !discovery_.offers().isEmpty() || !settings_.addressProposals().isEmpty()));
}

void LibraryDiscoveryBanner::rebuildRows()
{
    // Rows go with deleteLater: the press of a row's own button may be what changed the offers.
    for (QWidget* old : rows_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    if (!started_)
        return;
    // A configured server found at a new address first: it is why no server is reachable here.
    for (const auto& proposal : settings_.addressProposals())
        rows_->layout()->addWidget(new AddressProposalRow(settings_, proposal, rows_));
    QPointer<MusicAssistantKit::MusicAssistantDiscoveryModel> discovery(&discovery_);
    QPointer<MusicAssistantKit::MusicAssistantSettingsModel> settings(&settings_);
    // The callback checks self before calling openSettings_, so after the two model calls it does
    // nothing more if the banner has been destroyed by then.
    QPointer<LibraryDiscoveryBanner> self(this);
    for (const auto& offer : discovery_.offers()) {
        auto* row = new DiscoveredServerRow(offer, tr("Add\u2026"), [discovery, settings, self, offer] {
            if (settings)
                settings->addDiscoveredServer(offer);
            if (discovery)
                discovery->refreshOffers();
            if (self && self->openSettings_)
                self->openSettings_();
        }, rows_);
        rows_->layout()->addWidget(row);
    }
}

} // namespace Tavlen
