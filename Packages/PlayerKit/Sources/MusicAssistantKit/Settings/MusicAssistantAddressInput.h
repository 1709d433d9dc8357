// Turns a typed server address into the one base URL the settings store and connect to, or into
// one of five problems with a sentence for the user. Addresses come in many shapes (a bare host,
// host and port, an IP literal, a URL copied from a browser with a path, query or user name), so
// the rules go step by step and the first rule broken decides the problem.
//
// Plain http is picked, or allowed, only for local-network hosts and names of the VPN's device
// domain, by the one rule the transports enforce too (Support::PlainTransportRule::kindOf); a
// public IP literal typed without a scheme gets https. Everything here is static and without
// state; parse() never throws.
#pragma once

#include <QString>
#include <QUrl>

#include <variant>

namespace MusicAssistantKit {

class MusicAssistantAddressInput {
public:
    enum class Problem {
        empty,
        invalid,
        unsupportedScheme,
        credentialsNotAllowed,
        httpsRequired,
    };

    // The sentence shown under the address field.
    static QString message(Problem problem);

    // A URL with only scheme (http or https), a lower-case host, an optional port and an optional
    // path without a trailing "/" (but for a lone "/"); or the first problem found. Its
    // displayText() parses back to the same URL.
    static std::variant<QUrl, Problem> parse(const QString& text);

    // The URL's absolute text, as a stored base URL is put back into the address field.
    static QString displayText(const QUrl& url);

    // A local-network host: a private IP literal, a single label, a ".local" or loopback name
    // (Support::PlainTransportRule::kindOf is local).
    static bool isLocalHost(const QString& host);
    // A name of the VPN's device domain (Support::PlainTransportRule::isTailscaleMagicDNS).
    static bool isTailscaleMagicDNS(const QString& host);
    // ".ts.net" (Support::PlainTransportRule::tailnetSuffix).
    static const QString& tailnetSuffix();
    // "homeassistant.local": the name a Home Assistant installation answers to by default.
    static const QString& homeAssistantHost();

    // The port Music Assistant serves plain http on; given to http addresses typed without one.
    static constexpr int defaultPort() { return 8095; }
};

} // namespace MusicAssistantKit
