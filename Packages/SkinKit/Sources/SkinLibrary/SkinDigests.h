// The two content digests of one skin file: SHA-256 (the skin's identity in the index and the key
// of its thumbnails) and MD5 (how the Winamp Skin Museum names skins). Lower-case hexadecimal,
// two digits per byte.
#pragma once

#include "Support/HashCombine.h"

#include <QString>

namespace SkinLibrary {

struct SkinDigests {
    QString sha256; // 64 digits
    QString md5;    // 32 digits

    friend bool operator==(const SkinDigests&, const SkinDigests&) = default;
    friend size_t qHash(const SkinDigests& d, size_t seed = 0) { return Support::hashFields(seed, d.sha256, d.md5); }
};

} // namespace SkinLibrary
