// One configured server that the discovery found answering at a new address: the settings
// model's sentence naming the server and its new address (caption, wrapped), then "Use New
// Address" ("ma.useNewAddress"), which moves the server there, and "Keep Current Address"
// ("ma.keepAddress"), which drops the proposal. Used by the Music Assistant tab and by the library
// window's discovery banner.
//
// Main thread. The settings model outlives the row.
#pragma once

#include "MusicAssistantKit/Settings/MusicAssistantAddressProposal.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace MusicAssistantKit {
class MusicAssistantSettingsModel;
}

namespace Tavlen {

class AddressProposalRow final : public QWidget {
    Q_OBJECT

public:
    AddressProposalRow(MusicAssistantKit::MusicAssistantSettingsModel& settings,
                       MusicAssistantKit::MusicAssistantAddressProposal proposal, QWidget* parent = nullptr);

    const MusicAssistantKit::MusicAssistantAddressProposal& proposal() const { return proposal_; }
    QLabel* textLabel() const { return text_; }
    QPushButton* useButton() const { return use_; }
    QPushButton* keepButton() const { return keep_; }

private:
    MusicAssistantKit::MusicAssistantAddressProposal proposal_;
    QLabel* text_;
    QPushButton* use_;
    QPushButton* keep_;
};

} // namespace Tavlen
