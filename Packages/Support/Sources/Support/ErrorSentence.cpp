/*
 * Turns a captured exception into user text by rethrowing it and catching it by kind, most
 * specific first.
 */
#include "Support/ErrorSentence.h"

#include "Support/UserFacingError.h"

namespace Support {

std::optional<QString> errorSentence(const std::exception_ptr& error)
{
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const UserFacingError& failure) {
        return failure.description();
    } catch (const std::exception& failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
        return std::nullopt;
    }
}

QString errorSentenceOrUnknown(const std::exception_ptr& error)
{
    return errorSentence(error).value_or(QStringLiteral("An unknown error occurred."));
}

} // namespace Support
