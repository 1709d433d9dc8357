// The sentences, the case texts and the equality of the Sendspin client's errors.
#include "Printing.h"
#include "SendspinKit/SendspinError.h"

#include <gtest/gtest.h>

using namespace SendspinKit;
using namespace Qt::StringLiterals;

namespace {

struct ErrorCase {
    const char* id;
    SendspinError error;
    const char* description;
    const char* caseText;
};

class Errors : public testing::TestWithParam<ErrorCase> {};

// what() must give the same text as description(), as UTF-8, so the error reads the same when
// caught as a std::exception.
TEST_P(Errors, giveTheirSentenceAndCaseText)
{
    EXPECT_EQ(GetParam().error.description(), QString::fromUtf8(GetParam().description));
    EXPECT_EQ(GetParam().error.caseText(), QString::fromUtf8(GetParam().caseText));
    EXPECT_STREQ(GetParam().error.what(), GetParam().description);
}

// description() puts the payload in parentheses as is, while caseText() quotes it and escapes
// quote and backslash: a"b\c becomes "a\"b\\c". unauthorized without a reason has a bare case
// text, and malformed labels its payload "type:". In nestedTransport the inner error's case text
// is the outer payload, so its quotes are escaped once more.
INSTANTIATE_TEST_SUITE_P(Table, Errors, testing::Values(
    ErrorCase{"unauthorizedWithReason", SendspinError::unauthorized(u"bad token"_s),
              "Music Assistant refused the Sendspin connection (token).", R"(unauthorized("bad token"))"},
    ErrorCase{"unauthorizedWithoutReason", SendspinError::unauthorized(),
              "Music Assistant refused the Sendspin connection (token).", "unauthorized"},
    ErrorCase{"handshake", SendspinError::handshake(u"closed during auth"_s),
              "The Sendspin handshake failed (closed during auth).", R"(handshake("closed during auth"))"},
    ErrorCase{"handshakeEmpty", SendspinError::handshake(u""_s), "The Sendspin handshake failed ().",
              R"(handshake(""))"},
    ErrorCase{"malformed", SendspinError::malformed(u"audio"_s),
              "Music Assistant sent a malformed Sendspin message (audio).", R"(malformed(type: "audio"))"},
    ErrorCase{"timeout", SendspinError::timeout(u"auth"_s), "Music Assistant did not answer in time (auth).",
              R"(timeout("auth"))"},
    ErrorCase{"transport", SendspinError::transport(u"URLError -1004"_s),
              "The Sendspin connection failed (URLError -1004).", R"(transport("URLError -1004"))"},
    ErrorCase{"nestedTransport", SendspinError::transport(SendspinError::transport(u"disconnected"_s).caseText()),
              R"(The Sendspin connection failed (transport("disconnected")).)",
              R"x(transport("transport(\"disconnected\")"))x"},
    ErrorCase{"quoteAndBackslashEscaped", SendspinError::timeout(u"a\"b\\c"_s),
              R"(Music Assistant did not answer in time (a"b\c).)", R"(timeout("a\"b\\c"))"},
    ErrorCase{"roleRejected", SendspinError::roleRejected(),
              "Music Assistant did not accept Tavlen as a Sendspin player.", "roleRejected"}),
    [](const auto& info) { return std::string(info.param.id); });

// Errors are equal only with the same case and the same payload. unauthorized() without a reason
// differs from unauthorized(""), so a missing reason is not the same as an empty one.
TEST(SendspinErrorEquality, needsTheSameCaseAndPayload)
{
    EXPECT_EQ(SendspinError::timeout(u"a"_s), SendspinError::timeout(u"a"_s));
    EXPECT_NE(SendspinError::timeout(u"a"_s), SendspinError::timeout(u"b"_s));
    EXPECT_NE(SendspinError::timeout(u"a"_s), SendspinError::transport(u"a"_s));
    EXPECT_NE(SendspinError::handshake(u"a"_s), SendspinError::malformed(u"a"_s));
    EXPECT_EQ(SendspinError::unauthorized(), SendspinError::unauthorized());
    EXPECT_NE(SendspinError::unauthorized(), SendspinError::unauthorized(u""_s));
    EXPECT_NE(SendspinError::unauthorized(u"x"_s), SendspinError::unauthorized(u"y"_s));
    EXPECT_EQ(SendspinError::roleRejected(), SendspinError::roleRejected());
}

} // namespace
