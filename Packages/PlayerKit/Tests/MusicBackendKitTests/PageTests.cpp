/*
 * Checks Page::make, which keeps the requested offset, the items and the total and works out
 * nextOffset, along with the whole-list Page::last and PageRequest::next.
 */
#include "MusicBackendKit/Page.h"

#include <gtest/gtest.h>

using namespace MusicBackendKit;

namespace {

QList<int> items(int count)
{
    QList<int> list;
    for (int i = 0; i < count; ++i)
        list.append(i);
    return list;
}

} // namespace

TEST(PageTest, MakeFindsTheNextOffset)
{
    struct Case {
        const char* name;
        qint64 offset;
        qint64 limit;
        int count;
        std::optional<qint64> total;
        std::optional<qint64> nextOffset;
    };
    // An empty page never has more. With a total, next is offset + count while that is below the
    // total (100 + 30 = 130 < 250), and 200 + 50 = 250 stops, as does 12 items against a total of
    // 10. Without a total, only a page at least as long as the limit continues (300 + 120 = 420),
    // while 99 of 100 stops.
    const Case cases[] = {
        {"empty, no total", 0, 100, 0, std::nullopt, std::nullopt},
        {"empty, larger total", 50, 100, 0, 250, std::nullopt},
        {"first of 250", 0, 100, 100, 250, 100},
        {"ends at the total", 200, 50, 50, 250, std::nullopt},
        {"short page before the total", 100, 100, 30, 250, 130},
        {"no total, full page", 300, 100, 100, std::nullopt, 400},
        {"no total, short page", 300, 100, 99, std::nullopt, std::nullopt},
        {"no total, more than asked", 300, 100, 120, std::nullopt, 420},
        {"more than the total", 0, 100, 12, 10, std::nullopt},
    };
    for (const Case& c : cases) {
        const Page<int> page = Page<int>::make(items(c.count), PageRequest{c.offset, c.limit}, c.total);
        EXPECT_EQ(page.nextOffset, c.nextOffset) << c.name;
        EXPECT_EQ(page.hasMore(), c.nextOffset.has_value()) << c.name;
        EXPECT_EQ(page.offset, c.offset) << c.name;
        EXPECT_EQ(page.total, c.total) << c.name;
        EXPECT_EQ(page.items, items(c.count)) << c.name;
    }
}

TEST(PageTest, LastHoldsAWholeList)
{
    // last treats the list as complete: offset 0, a total equal to the item count, and no
    // following request.
    const Page<int> page = Page<int>::last({1, 2, 3});
    EXPECT_EQ(page.offset, 0);
    EXPECT_EQ(page.total, 3);
    EXPECT_FALSE(page.hasMore());
    EXPECT_EQ(page.next(50), std::nullopt);
}

TEST(PageTest, NextAsksFromTheNextOffset)
{
    const Page<int> page = Page<int>::make(items(100), PageRequest::first(), std::nullopt);
    // next keeps the requested page size and starts at the page's nextOffset; first asks for 100
    // from 0.
    EXPECT_EQ(page.next(50), (PageRequest{100, 50}));
    EXPECT_EQ(PageRequest::first(), (PageRequest{0, 100}));
}
