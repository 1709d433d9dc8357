// Why an update check, download or verification ended without an offer or an install.
#pragma once

#include "Support/UserFacingError.h"

namespace Tavlen {

class UpdateError : public Support::UserFacingError {
public:
    enum class Kind {
        unsupportedAddress, // not an http or https address with a host
        insecureAddress,    // plain http to a host that needs https
        cannotConnect,
        timedOut,
        redirected,         // redirects are not followed
        badStatus,          // an HTTP status outside 200–299
        tooLarge,           // more bytes than the cap (the feed's 64 KiB, the announced length)
        badFeed,            // not the feed's JSON object, or a field missing or out of range
        unsignedFeed,       // the feed's signature does not verify with the built-in key
        lengthMismatch,     // the download is shorter than announced
        badSignature,       // the download is not the file the signed feed names
        cannotSave,         // the staging file or the final name could not be written
    };

    // `detail`: the status for badStatus, the field for badFeed, the path for cannotSave.
    explicit UpdateError(Kind kind, QString detail = {}) : kind(kind), detail(std::move(detail)) {}

    Kind kind;
    QString detail;

    QString description() const override;
};

} // namespace Tavlen
