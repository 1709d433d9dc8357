// Readable test output for the museum's errors.
#pragma once

#include "SkinMuseum/MuseumError.h"
#include "SkinMuseum/MuseumTransportError.h"

#include <ostream>

namespace SkinMuseum {

// googletest calls PrintTo in failure messages; the kind is printed as an integer, followed by the
// status and the message as UTF-8.
inline void PrintTo(const MuseumError& error, std::ostream* os)
{
    *os << "MuseumError(" << int(error.kind()) << ", " << error.status() << ", " << error.message().toStdString() << ")";
}

// Transport error kinds are printed the same way, as integers.
inline void PrintTo(MuseumTransportError::Kind kind, std::ostream* os)
{
    *os << "MuseumTransportError::Kind(" << int(kind) << ")";
}

} // namespace SkinMuseum
