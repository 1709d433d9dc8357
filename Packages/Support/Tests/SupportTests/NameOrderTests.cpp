/*
 * Checks NameOrder on lists of names: digit runs compare by value, case is ignored, and names that
 * compare equal keep their input order. It also checks that sorted() answers with indexes into the
 * given list. A last test checks that lists short enough to be sorted by comparing names come out
 * in the same order as when sorted by collation keys.
 */
#include "Support/NameOrder.h"

#include <QStringList>

#include <gtest/gtest.h>

using Support::NameOrder;

namespace {

// Maps the indexes from sorted() back to their names, so each case can state its expected order as
// text.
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
    // In the case row, A and a compare equal, and so do b and B, so each pair keeps its input
    // order: A before a, and b before B.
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

// Short lists are sorted by comparing names, long ones by collation keys: the same order, also
// among names the collation holds equal.
TEST(NameOrder, ComparedAndKeyedListsSortAlike)
{
    const QStringList pieces = {"Track ", "track ", "10", "9", "2", "b", "B", "é", "e", "-", " ", "Ä"};
    QStringList names;
    // Builds 3 × longestComparedList names from three pieces picked with different strides, so the
    // list repeats names and mixes digits, accents, punctuation and case.
    for (int i = 0; i < 3 * int(NameOrder::longestComparedList); ++i)
        names.append(pieces[i % pieces.size()] + pieces[(i * 7 + 3) % pieces.size()] + pieces[(i * 5) % pieces.size()]);
    const NameOrder order;
    const QList<int> keyed = order.order(names);
    ASSERT_GT(names.size(), NameOrder::longestComparedList);
    // Takes heads of 2, 9, 16 and so on up to the limit. Each head's expected order is the keyed
    // order of the full list with the indexes outside the head dropped, so the test passes only if
    // comparing and keying agree, ties included.
    for (qsizetype size = 2; size <= NameOrder::longestComparedList; size += 7) {
        const QStringList head = names.mid(0, size);
        QList<int> expected;
        for (const int index : keyed)
            if (index < size)
                expected.append(index);
        EXPECT_EQ(order.order(head), expected) << size;
    }
}
