// A configured server that the discovery found answering at a new address, waiting for the user
// to accept the move. Server ids are public and any device on the network may answer "/info"
// with one, so the settings never move a verified server (and with it where its token is sent)
// on a report alone: the report becomes this proposal, and only the user's confirmation moves
// the server. Plain value; its text forms are redacted.
#pragma once

#include <QString>
#include <QUrl>
#include <QUuid>

class QDebug;

namespace MusicAssistantKit {

struct MusicAssistantAddressProposal {
    QUuid configurationID;
    QString serverID;
    QUrl url; // the new base URL

    friend bool operator==(const MusicAssistantAddressProposal&, const MusicAssistantAddressProposal&) = default;
};

size_t qHash(const MusicAssistantAddressProposal& proposal, size_t seed = 0);
// "MusicAssistantAddressProposal(redacted)".
QDebug operator<<(QDebug debug, const MusicAssistantAddressProposal& proposal);

} // namespace MusicAssistantKit
