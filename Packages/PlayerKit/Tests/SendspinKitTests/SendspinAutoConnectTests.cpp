// The auto-connect decision's seven rows, and what follows an action.
#include "SendspinKit/SendspinAutoConnect.h"

#include <gtest/gtest.h>

using namespace SendspinKit;
using Action = SendspinAutoConnect::Action;

namespace {

// `id` becomes the generated test's name. `running` is the address the session currently runs for,
// and nullopt means no session runs.
struct SendspinAutoConnectCase {
    const char* id;
    bool enabled;
    std::optional<QUrl> endpoint;
    std::optional<QUrl> running;
    Action expected;
};

// The two addresses differ only in port, so a port change counts as a different server and gives
// restart.
const QUrl sendspinHomeServer(QStringLiteral("http://192.168.1.2:8095"));
const QUrl sendspinOtherPort(QStringLiteral("http://192.168.1.2:8096"));

class SendspinAutoConnectTable : public testing::TestWithParam<SendspinAutoConnectCase> {};

} // namespace

TEST_P(SendspinAutoConnectTable, Decides)
{
    const auto& row = GetParam();
    EXPECT_EQ(SendspinAutoConnect::decide(row.enabled, row.endpoint, row.running), row.expected);
}

// The name generator returns each row's id, so a failure reports the row by name rather than by
// its index.
INSTANTIATE_TEST_SUITE_P(
    Rows, SendspinAutoConnectTable,
    testing::Values(
        SendspinAutoConnectCase{"OnNothingRunning", true, sendspinHomeServer, std::nullopt, Action::start},
        SendspinAutoConnectCase{"OnSameAddress", true, sendspinHomeServer, sendspinHomeServer, Action::none},
        SendspinAutoConnectCase{"OnOtherPort", true, sendspinHomeServer, sendspinOtherPort, Action::restart},
        SendspinAutoConnectCase{"OnServerLost", true, std::nullopt, sendspinHomeServer, Action::stop},
        SendspinAutoConnectCase{"OnNothingAtAll", true, std::nullopt, std::nullopt, Action::none},
        SendspinAutoConnectCase{"OffWhileConnected", false, sendspinHomeServer, sendspinHomeServer, Action::stop},
        SendspinAutoConnectCase{"OffNoServer", false, std::nullopt, sendspinHomeServer, Action::stop},
        SendspinAutoConnectCase{"OffNothingRunning", false, sendspinHomeServer, std::nullopt, Action::none}),
    [](const testing::TestParamInfo<SendspinAutoConnectCase>& info) { return std::string(info.param.id); });

// Each step feeds the decision's outcome back in as `running`, checking that a decision already
// carried out is not repeated.
TEST(SendspinAutoConnect, RepeatingADecisionAfterItsActionGivesNone)
{
    // start: the session now runs for the endpoint.
    ASSERT_EQ(SendspinAutoConnect::decide(true, sendspinHomeServer, std::nullopt), Action::start);
    EXPECT_EQ(SendspinAutoConnect::decide(true, sendspinHomeServer, sendspinHomeServer), Action::none);
    // restart: it runs for the new endpoint.
    ASSERT_EQ(SendspinAutoConnect::decide(true, sendspinOtherPort, sendspinHomeServer), Action::restart);
    EXPECT_EQ(SendspinAutoConnect::decide(true, sendspinOtherPort, sendspinOtherPort), Action::none);
    // stop: nothing runs.
    ASSERT_EQ(SendspinAutoConnect::decide(false, sendspinOtherPort, sendspinOtherPort), Action::stop);
    EXPECT_EQ(SendspinAutoConnect::decide(false, sendspinOtherPort, std::nullopt), Action::none);
}
