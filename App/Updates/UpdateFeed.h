// The update feed: one JSON object naming the newest release.
//
//   {"version": "1.4.0", "url": "https://…/tavlen_1.4.0_amd64.deb", "length": 12345678,
//    "signature": "<base64 of the 64-byte Ed25519 signature of the file's bytes>"}
//
// Every field is required; extra fields are ignored.
#pragma once

#include <QByteArray>
#include <QUrl>
#include <QVersionNumber>

namespace Tavlen {

struct UpdateFeed {
    static constexpr qint64 maxFeedBytes = 64 * 1024;
    static constexpr qint64 maxLengthBytes = qint64(256) * 1024 * 1024;

    QVersionNumber version;
    QUrl url;
    qint64 lengthBytes = 0;  // 1 … maxLengthBytes
    QByteArray signature;    // 64 bytes

    // Throws UpdateError (badFeed, naming the field) for anything but a complete, valid object.
    static UpdateFeed parse(const QByteArray& json);
};

} // namespace Tavlen
