/*
 * Checks that a PlainError gives its own text, a std::exception gives its what() read as UTF-8,
 * and a non-exception value or a null pointer gives no sentence, while errorSentenceOrUnknown puts
 * a fixed sentence in place of none.
 */
#include "Support/ErrorSentence.h"

#include "Support/UserFacingError.h"

#include <stdexcept>

#include <gtest/gtest.h>

TEST(ErrorSentence, EachKindOfFailureGivesItsOwnWordsOrNone)
{
    EXPECT_EQ(Support::errorSentence(std::make_exception_ptr(Support::PlainError(QStringLiteral("Disk full.")))),
              QStringLiteral("Disk full."));
    EXPECT_EQ(Support::errorSentence(std::make_exception_ptr(std::runtime_error("h\xc3\xa9"))), QStringLiteral("hé"));
    EXPECT_EQ(Support::errorSentence(std::make_exception_ptr(42)), std::nullopt);
    EXPECT_EQ(Support::errorSentence(nullptr), std::nullopt);
    EXPECT_EQ(Support::errorSentenceOrUnknown(std::make_exception_ptr(42)),
              QStringLiteral("An unknown error occurred."));
    EXPECT_EQ(Support::errorSentenceOrUnknown(nullptr), QStringLiteral("An unknown error occurred."));
}
