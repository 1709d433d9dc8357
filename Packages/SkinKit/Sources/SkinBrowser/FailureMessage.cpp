/*
 * Maps a caught exception to grid text: a CancelledError gives nullopt, while any other exception,
 * or a null pointer, goes to errorSentenceOrUnknown.
 */
#include "SkinBrowser/FailureMessage.h"

#include "Support/CancelledError.h"
#include "Support/ErrorSentence.h"

namespace SkinBrowser {

std::optional<QString> failureMessage(const std::exception_ptr& error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const Support::CancelledError&) {
        return std::nullopt;
    } catch (...) {
    }
    return Support::errorSentenceOrUnknown(error);
}

} // namespace SkinBrowser
