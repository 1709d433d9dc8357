/*
 * Builds the row for one address proposal: the settings model's sentence as a wrapped caption
 * above the two buttons. Each button does nothing to the row itself; it only hands the proposal's
 * configuration ID to the settings model.
 */
#include "Settings/AddressProposalRow.h"

#include "Widgets/LibraryStyle.h"
#include "Settings/SettingsSection.h"

#include "MusicAssistantKit/Settings/MusicAssistantSettingsModel.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Tavlen {

AddressProposalRow::AddressProposalRow(MusicAssistantKit::MusicAssistantSettingsModel& settings,
                                       MusicAssistantKit::MusicAssistantAddressProposal proposal, QWidget* parent)
    : QWidget(parent), proposal_(std::move(proposal))
{
    setObjectName(QStringLiteral("maAddressProposal"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    text_ = SettingsSection::label(settings.addressProposalText(proposal_), this, true);
    text_->setObjectName(QStringLiteral("maAddressProposalText"));
    text_->setFont(LibraryStyle::caption());
    use_ = new QPushButton(tr("Use New Address"));
    use_->setObjectName(QStringLiteral("ma.useNewAddress"));
    keep_ = new QPushButton(tr("Keep Current Address"));
    keep_->setObjectName(QStringLiteral("ma.keepAddress"));
    // The press may remove this row: the views that list proposals delete their rows later.
    const QUuid id = proposal_.configurationID;
    // Each lambda captures the ID by value and the model by reference, not `this` or proposal_, so
    // neither reads from the row while the model's answer may be removing it.
    connect(use_, &QPushButton::clicked, this, [&settings, id] { settings.confirmAddressProposal(id); });
    connect(keep_, &QPushButton::clicked, this, [&settings, id] { settings.dismissAddressProposal(id); });
    layout->addWidget(text_);
    layout->addWidget(SettingsSection::hbox({use_, keep_, nullptr}, this));
}

} // namespace Tavlen
