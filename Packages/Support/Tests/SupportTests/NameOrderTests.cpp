#include "Support/NameOrder.h"

#include <QStringList>

#include <gtest/gtest.h>

using Support::NameOrder;

namespace {

QStringList inOrder(const QStringList& names)
{
    QStringList result;
    for (const int index : NameOrder::sorted(names))
        result.append(names[index]);
    return result;
}

} // namespace

TEST(NameOrder, SortsDigitsByValueIgnoringCaseAndKeepsEqualNamesInPlace)
{
    struct Case {
        const char* id;
        QStringList names;
        QStringList expected;
    };
    const Case cases[] = {
        {"numbers", {"Track 10", "Track 9", "Track 1"}, {"Track 1", "Track 9", "Track 10"}},
        {"case", {"b", "A", "a", "B"}, {"A", "a", "b", "B"}},
        {"mixed", {"Track 10", "b", "track 2", "B", "a"}, {"a", "b", "B", "track 2", "Track 10"}},
        {"empty", {}, {}},
        {"one", {"only"}, {"only"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(inOrder(c.names), c.expected) << c.id;
}

TEST(NameOrder, AnswersPositionsOfTheGivenList)
{
    EXPECT_EQ(NameOrder::sorted({"c", "a", "b"}), (QList<int>{1, 2, 0}));
}
