/*
 * Checks that hashFields tells an empty optional from one holding any value, even zero or false,
 * that swapping two fields or changing the first argument changes the hash, and that equal
 * arguments give equal hashes.
 */
#include "Support/HashCombine.h"

#include <QString>

#include <gtest/gtest.h>

using Support::hashFields;

TEST(HashCombineTest, AbsentHashesApartFromEveryValue)
{
    const std::optional<int> absent;
    EXPECT_NE(hashFields(0, absent), hashFields(0, std::optional<int>(0)));
    EXPECT_NE(hashFields(0, std::optional<bool>()), hashFields(0, std::optional<bool>(false)));
    EXPECT_EQ(hashFields(0, std::optional<QString>("a")), hashFields(0, std::optional<QString>("a")));
}

TEST(HashCombineTest, FieldOrderMatters)
{
    EXPECT_NE(hashFields(0, QString("a"), QString("b")), hashFields(0, QString("b"), QString("a")));
    EXPECT_EQ(hashFields(7, 1, QString("x")), hashFields(7, 1, QString("x")));
    EXPECT_NE(hashFields(7, 1), hashFields(8, 1));
}
