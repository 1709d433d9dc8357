/*
 * Rethrows the captured exception and takes the first handler that matches. A null pointer and a
 * non-standard exception both get the fixed unknown-error sentence.
 */
#include "LibraryBrowser/ErrorMessage.h"

#include "Support/UserFacingError.h"

namespace LibraryBrowser {

QString errorMessage(std::exception_ptr error)
{
    if (!error)
        return QStringLiteral("An unknown error occurred.");
    try {
        std::rethrow_exception(error);
    } catch (const Support::UserFacingError& e) {
        return e.description();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("An unknown error occurred.");
}

} // namespace LibraryBrowser
