// The update feed: one JSON object naming the newest release, and the signed statement that
// vouches for it.
//
//   {"version": "1.4.0", "url": "https://…/tavlen_1.4.0_amd64.deb", "length": 12345678,
//    "sha256": "<64 hexadecimal digits: the SHA-256 of the file>",
//    "signature": "<base64 of the 64-byte Ed25519 signature of the statement>"}
//
// The statement is the UTF-8 text "tavlen-update\n<version>\n<length>\n<sha256>\n", made from the
// parsed values in their plain forms (the version's numbers joined by ".", the length in decimal,
// the hash in lower-case hexadecimal), so a feed cannot pass off a signed file as another version
// or pad it. The address is not signed: it only says where the signed bytes can be fetched.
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
    QByteArray sha256;       // 32 bytes
    QByteArray signature;    // 64 bytes

    // Throws UpdateError (badFeed, naming the field) for anything but a complete, valid object.
    static UpdateFeed parse(const QByteArray& json);

    // The bytes the signature signs.
    QByteArray statement() const;
    // Whether the signature signs the statement for `publicKey` (the raw 32-byte key).
    bool isSignedBy(const QByteArray& publicKey) const;
};

} // namespace Tavlen
