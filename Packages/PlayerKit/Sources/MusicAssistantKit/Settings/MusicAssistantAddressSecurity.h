// How an address is protected on the wire: encrypted (https, wss), or plain to a local-network
// host, to a host of the VPN's device domain (encrypted underneath), or to any other host, which
// requires TLS. The cases are scoped by the class: MusicAssistantAddressSecurity::tailnet.
#pragma once

class QUrl;

namespace MusicAssistantKit {

class MusicAssistantAddressSecurity {
public:
    enum Value {
        encrypted,
        local,
        tailnet,
        requiresTLS,
    };

    static Value classify(const QUrl& url);
};

} // namespace MusicAssistantKit
