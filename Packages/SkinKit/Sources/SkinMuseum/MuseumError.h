// Every failure of the museum client, the screenshot cache and the downloader, one case each,
// with the sentence a user reads. The museum grid tells `offline` apart to show its offline
// state. Equality is by case and payload.
#pragma once

#include "Support/UserFacingError.h"

#include <QString>

namespace SkinMuseum {

class MuseumError : public Support::UserFacingError {
public:
    enum class Kind { http, graphQL, offline, decoding, checksumMismatch, tooLarge, noFolder };

    static MuseumError http(qint64 status);
    static MuseumError graphQL(QString message);
    static MuseumError offline() { return MuseumError(Kind::offline); }
    static MuseumError decoding() { return MuseumError(Kind::decoding); }
    static MuseumError checksumMismatch() { return MuseumError(Kind::checksumMismatch); }
    static MuseumError tooLarge() { return MuseumError(Kind::tooLarge); }
    static MuseumError noFolder() { return MuseumError(Kind::noFolder); }

    Kind kind() const { return kind_; }
    // http: the status code.
    qint64 status() const { return status_; }
    // graphQL: the service's message.
    const QString& message() const { return message_; }

    QString description() const override;

    friend bool operator==(const MuseumError& a, const MuseumError& b)
    {
        return a.kind_ == b.kind_ && a.status_ == b.status_ && a.message_ == b.message_;
    }

private:
    explicit MuseumError(Kind kind) : kind_(kind) {}

    Kind kind_;
    qint64 status_ = 0;
    QString message_;
};

} // namespace SkinMuseum
