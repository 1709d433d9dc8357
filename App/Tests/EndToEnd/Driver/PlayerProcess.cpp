/*
 * Gives the path of the built player binary, fixed at build time.
 */
#include "PlayerProcess.h"

namespace TavlenEndToEnd {

QString PlayerProcess::binary()
{
    return QStringLiteral(TAVLEN_END_TO_END_BINARY);
}

} // namespace TavlenEndToEnd
