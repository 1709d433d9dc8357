/*
 * Turns an errno value into its generic-category message as a QString.
 */
#include "Support/SystemMessage.h"

#include <system_error>

namespace Support {

QString systemMessage(int error)
{
    return QString::fromStdString(std::generic_category().message(error));
}

} // namespace Support
