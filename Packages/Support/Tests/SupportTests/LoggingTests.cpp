#include "Support/Logging.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

namespace {

struct Levels {
    bool debug;
    bool info;
    bool warning;
    friend bool operator==(const Levels&, const Levels&) = default;
};

Levels levelsOf(const QLoggingCategory& category)
{
    return {category.isDebugEnabled(), category.isInfoEnabled(), category.isWarningEnabled()};
}

} // namespace

TEST(LogRules, TheDefaultShowsInfoAndAboveAndDebugCanBeSwitchedOn)
{
    QLoggingCategory ours("co.quorbel.tavlen.LogRulesTest");
    QLoggingCategory other("elsewhere.LogRulesTest");
    QLoggingCategory& plain = *QLoggingCategory::defaultCategory();

    Support::applyDefaultLogRules();
    for (const QLoggingCategory* category : {&ours, &other, &plain})
        EXPECT_EQ(levelsOf(*category), (Levels{false, true, true})) << category->categoryName();

    Support::applyDebugLogRules();
    EXPECT_EQ(levelsOf(ours), (Levels{true, true, true}));
    EXPECT_EQ(levelsOf(other), (Levels{false, true, true}));

    Support::applyDefaultLogRules();
    EXPECT_EQ(levelsOf(ours), (Levels{false, true, true}));
}
