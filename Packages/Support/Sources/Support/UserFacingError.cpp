/*
 * Builds what() from description(), keeping the UTF-8 copy in the object so the pointer outlives
 * the call; any exception gives "error".
 */
#include "Support/UserFacingError.h"

namespace Support {

const char* UserFacingError::what() const noexcept
{
    try {
        whatCache_ = description().toStdString();
    } catch (...) {
        return "error";
    }
    return whatCache_.c_str();
}

} // namespace Support
