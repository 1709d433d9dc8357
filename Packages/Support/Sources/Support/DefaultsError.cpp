/*
 * Builds the sentence shown for a defaults error, quoting the key that refused the value.
 */
#include "Support/DefaultsError.h"

namespace Support {

QString DefaultsError::description() const
{
    switch (kind) {
    case Kind::unsupportedValue:
        return QStringLiteral("The setting “%1” cannot hold a value of this type.").arg(key);
    }
    return {};
}

} // namespace Support
