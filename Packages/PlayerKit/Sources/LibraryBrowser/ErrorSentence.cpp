/*
 * Rethrows a captured exception to get its text: own() gives a user-facing description or what()
 * as UTF-8, and nothing for a null pointer or a non-standard exception, and of() puts the fixed
 * unknown-error sentence in that gap.
 */
#include "LibraryBrowser/ErrorSentence.h"

#include "Support/UserFacingError.h"

namespace LibraryBrowser {

std::optional<QString> ErrorSentence::own(std::exception_ptr error)
{
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const Support::UserFacingError& e) {
        return e.description();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return std::nullopt;
    }
}

QString ErrorSentence::of(std::exception_ptr error)
{
    return own(std::move(error)).value_or(QStringLiteral("An unknown error occurred."));
}

} // namespace LibraryBrowser
