// A loading failure of the museum transport (a "URL error"): no connection, no reply in time, a
// refused address or redirect, a reply that is not HTTP, or a body over the request's cap. The
// client and the screenshot cache answer `offline` for all but `bodyTooLarge`.
#pragma once

#include "Support/UserFacingError.h"

namespace SkinMuseum {

class MuseumTransportError : public Support::UserFacingError {
public:
    enum class Kind {
        timedOut,         // no progress within the request's idle timeout, or past its deadline
        cannotConnect,    // host not found, connection refused or lost
        insecure,         // refused by the plain-transport rule, or a downgrading redirect
        privateRedirect,  // a redirect from a public host to a loopback, private or link-local address, or a local name
        tooManyRedirects, // more than ten hops
        unsupportedURL,   // a scheme other than http or https
        badResponse,      // no HTTP status
        bodyTooLarge,     // more than the request's maxBodyBytes
        other,
    };

    explicit MuseumTransportError(Kind kind) : kind_(kind) {}

    Kind kind() const { return kind_; }
    QString description() const override;

    friend bool operator==(const MuseumTransportError& a, const MuseumTransportError& b)
    {
        return a.kind_ == b.kind_;
    }

private:
    Kind kind_;
};

} // namespace SkinMuseum
