// The museum grid's query from the search field and the switch, the delayed search on the
// manual clock, searchNow() and the NSFW switch.
#include "MuseumBrowserModelFixture.h"

#include "TestSupport/LogCapture.h"

using SkinBrowser::MuseumBrowserPhase;
using SkinMuseum::MuseumQuery;

namespace {

// The delay the tests expect between the last change of the search text and its search; the
// delayed-search test steps to 1 ms short of it and then onto it, so a change here moves that
// boundary.
constexpr std::chrono::milliseconds museumSearchDelay{400};

} // namespace

// Adds nothing to the fixture; it only gives the TEST_F tests below their own suite name.
class MuseumBrowserSearchTest : public MuseumBrowserModelFixture {};

// One row of the query table: id names the generated test, text goes into the search field, and
// searched is the trimmed text the search query must carry, or nullopt when a browse query is
// expected.
struct MuseumQueryCase {
    const char* id;
    QString text;
    std::optional<QString> searched; // none: browse
};

class MuseumBrowserQueryTest : public MuseumBrowserModelFixture,
                               public ::testing::WithParamInterface<MuseumQueryCase> {};

// Each row runs with both switch values: the stored NSFW value is set before makeModel, so the
// model starts with it and the expected query, search or browse with 0 and 60, must carry it.
TEST_P(MuseumBrowserQueryTest, TheTrimmedTextSearchesFromTwoCharacters)
{
    const MuseumQueryCase& c = GetParam();
    for (bool nsfw : {false, true}) {
        recorder->storedNSFW = nsfw;
        makeModel();
        model->setSearchText(c.text);
        const MuseumQuery expected = c.searched ? MuseumQuery::search(*c.searched, 0, 60, nsfw)
                                                : MuseumQuery::browse(0, 60, nsfw);
        EXPECT_EQ(model->query(), expected) << (nsfw ? "with NSFW" : "without NSFW");
    }
}

// Trimming covers spaces, tab, CR and LF but keeps inner blanks, and the two-character minimum
// counts user-perceived characters: "e" plus a combining accent is two UTF-16 units but one
// character, so it browses, while the emoji pair is four units but two characters, so it searches.
// The name lambda turns each id into the test name, so ids must stay unique valid identifiers.
INSTANTIATE_TEST_SUITE_P(
    MuseumBrowserQueries, MuseumBrowserQueryTest,
    ::testing::Values(MuseumQueryCase{"empty", QString(), std::nullopt},
                      MuseumQueryCase{"oneLetter", QStringLiteral("a"), std::nullopt},
                      MuseumQueryCase{"oneLetterInBlanks", QStringLiteral(" a "), std::nullopt},
                      MuseumQueryCase{"blanksOnly", QStringLiteral(" \t\n "), std::nullopt},
                      MuseumQueryCase{"twoLettersInBlanks", QStringLiteral(" ab "), QStringLiteral("ab")},
                      MuseumQueryCase{"lineBreaks", QStringLiteral("\nab\r\n"), QStringLiteral("ab")},
                      MuseumQueryCase{"combiningAccentCountsOnce", QStringLiteral("e\u0301"), std::nullopt},
                      MuseumQueryCase{"emojiPair", QStringLiteral("\U0001F3B5\U0001F3B6"),
                                      QStringLiteral("\U0001F3B5\U0001F3B6")},
                      MuseumQueryCase{"innerBlanksKept", QStringLiteral(" a b "), QStringLiteral("a b")}),
    [](const ::testing::TestParamInfo<MuseumQueryCase>& info) { return std::string(info.param.id); });

// Text typed and cleared within 200 ms of the 400 ms delay must leave no pending sleep and no
// extra page: the only page query stays the first browse from showLoaded, with the same items and
// the loaded phase.
TEST_F(MuseumBrowserSearchTest, TypingAndDeletingWithinTheDelayKeepsTheBrowsePage)
{
    showLoaded();
    const QList<SkinMuseum::MuseumSkin> shown = model->items();

    model->setSearchText(QStringLiteral("abc"));
    clock.advance(std::chrono::milliseconds(200));
    // Going back to empty text restores the query already shown, so the pending search is dropped
    // instead of being rescheduled.
    model->setSearchText(QString());
    clock.advance(std::chrono::seconds(2));
    TestSupport::runPending();

    EXPECT_EQ(paging->pageQueries(), QList<MuseumQuery>{browse()});
    EXPECT_EQ(model->items(), shown);
    EXPECT_EQ(model->phase(), MuseumBrowserPhase::loaded());
    EXPECT_EQ(clock.pendingSleepCount(), 0);
}

TEST_F(MuseumBrowserSearchTest, ASearchRunsOnceTheDelayPassedWithoutTyping)
{
    showLoaded();
    TestSupport::LogCapture log;
    model->setSearchText(QStringLiteral("ab"));
    // At 399 ms the only page is still the first browse.
    clock.advance(museumSearchDelay - std::chrono::milliseconds(1));
    TestSupport::runPending();
    EXPECT_EQ(paging->pageCount(), 1);

    // The last millisecond reaches the full delay, so the search for "ab" is asked and the phase
    // returns to loaded once it is answered.
    clock.advance(std::chrono::milliseconds(1));
    TestSupport::runPending();
    EXPECT_EQ(paging->pageQueries(),
              (QList<MuseumQuery>{browse(), MuseumQuery::search(QStringLiteral("ab"), 0, 60, false)}));
    EXPECT_EQ(model->phase(), MuseumBrowserPhase::loaded());

    // Typing restarts the delay.
    model->setSearchText(QStringLiteral("abc"));
    clock.advance(std::chrono::milliseconds(300));
    // Typing "abcd" 300 ms after "abc" starts the 400 ms again; at 600 ms in all only 300 ms have
    // passed since the last change, so "abc" is never searched and the count stays 2.
    model->setSearchText(QStringLiteral("abcd"));
    clock.advance(std::chrono::milliseconds(300));
    TestSupport::runPending();
    EXPECT_EQ(paging->pageCount(), 2);
    // Now 400 ms have passed since "abcd", which gives the third page.
    clock.advance(std::chrono::milliseconds(100));
    TestSupport::runPending();
    EXPECT_EQ(paging->pageQueries().last(), MuseumQuery::search(QStringLiteral("abcd"), 0, 60, false));
    EXPECT_EQ(paging->pageCount(), 3);

    // The search text stays out of the log.
    EXPECT_FALSE(log.lines().join('\n').contains(QStringLiteral("abc")));
}

// The text is set before appeared(), so the first load is already the search for "ab"; " ab  "
// trims to that shown query, so no sleep is scheduled and a second later there is still one page.
TEST_F(MuseumBrowserSearchTest, BlanksAroundTheShownTextScheduleNothing)
{
    makeModel();
    model->setSearchText(QStringLiteral("ab"));
    model->appeared();
    TestSupport::runPending();
    model->setSearchText(QStringLiteral(" ab  "));
    EXPECT_EQ(clock.pendingSleepCount(), 0);
    clock.advance(std::chrono::seconds(1));
    TestSupport::runPending();
    EXPECT_EQ(paging->pageCount(), 1);
}

// searchNow() reloads even when the query matches the shown one, which gives a second browse.
TEST_F(MuseumBrowserSearchTest, SearchNowReloadsAtOnceEvenForTheQueryShown)
{
    showLoaded();
    model->searchNow();
    TestSupport::runPending();
    EXPECT_EQ(paging->pageQueries(), (QList<MuseumQuery>{browse(), browse()}));

    model->setSearchText(QStringLiteral("ab"));
    // searchNow() runs the "ab" search at once and drops the delayed one that setSearchText
    // scheduled.
    model->searchNow();
    TestSupport::runPending();
    EXPECT_EQ(paging->pageCount(), 3);
    clock.advance(std::chrono::seconds(1)); // the pending search was cancelled
    TestSupport::runPending();
    EXPECT_EQ(paging->pageCount(), 3);
    EXPECT_EQ(paging->pageQueries().last(), MuseumQuery::search(QStringLiteral("ab"), 0, 60, false));
}

// After disappeared() the scheduled search never runs, so only the first page was asked.
TEST_F(MuseumBrowserSearchTest, DisappearedCancelsAPendingSearch)
{
    showLoaded();
    model->setSearchText(QStringLiteral("ab"));
    model->disappeared();
    clock.advance(std::chrono::seconds(1));
    TestSupport::runPending();
    EXPECT_EQ(paging->pageCount(), 1);
}

// The recorder's callback counts the paging calls made when the switch is stored; 2 means only
// showLoaded's cache read and page, so the store comes before the reload, which then asks
// browse(0, true).
TEST_F(MuseumBrowserSearchTest, TheSwitchIsStoredBeforeTheReloadThatCarriesIt)
{
    showLoaded();
    int pagesWhenStored = -1;
    recorder->onSetShowsNSFW = [this, &pagesWhenStored](bool) {
        // Cached-page reads are added because they are counted apart from page queries.
        pagesWhenStored = paging->pageCount() + static_cast<int>(paging->calls(PagingRequirement::cachedPage).size());
    };
    model->setShowsNSFW(true);
    TestSupport::runPending();
    EXPECT_EQ(pagesWhenStored, 2); // the first load's cache read and page only
    EXPECT_EQ(recorder->setShowsNSFWCalls(), QList<bool>{true});
    EXPECT_TRUE(model->showsNSFW());
    EXPECT_EQ(paging->pageQueries(), (QList<MuseumQuery>{browse(), browse(0, true)}));

    // Setting the value the model already holds neither stores it again nor reloads.
    model->setShowsNSFW(true);
    TestSupport::runPending();
    EXPECT_EQ(recorder->setShowsNSFWCalls(), QList<bool>{true});
    EXPECT_EQ(paging->pageCount(), 2);
}
