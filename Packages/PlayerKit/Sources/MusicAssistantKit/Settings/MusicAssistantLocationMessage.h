// The hint under a server's Wi-Fi networks when the current network's name could not be used:
// Location access is missing, or the computer is on no Wi-Fi network. Plain value.
#pragma once

#include <QHashFunctions>
#include <QString>

namespace MusicAssistantKit {

class MusicAssistantLocationMessage {
public:
    enum class Kind { needsLocationAccess, notOnWiFi };

    static MusicAssistantLocationMessage needsLocationAccess() { return MusicAssistantLocationMessage(Kind::needsLocationAccess); }
    static MusicAssistantLocationMessage notOnWiFi() { return MusicAssistantLocationMessage(Kind::notOnWiFi); }

    Kind kind() const { return kind_; }
    // "Using the network name needs Location access. Tavlen still finds your server by trying
    // each one." or "Not connected to Wi-Fi."
    QString text() const;

    friend bool operator==(const MusicAssistantLocationMessage&, const MusicAssistantLocationMessage&) = default;

private:
    explicit MusicAssistantLocationMessage(Kind kind) : kind_(kind) {}
    Kind kind_;
};

inline size_t qHash(const MusicAssistantLocationMessage& message, size_t seed = 0)
{
    return ::qHash(int(message.kind()), seed);
}

} // namespace MusicAssistantKit
