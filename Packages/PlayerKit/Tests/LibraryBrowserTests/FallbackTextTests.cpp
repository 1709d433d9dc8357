// The texts of a fallback status.
#include "LibraryBrowser/FallbackText.h"

#include <gtest/gtest.h>

using namespace LibraryBrowser;
using Activation = LibraryFallbackPolicy::ActivationKind;

namespace {

// The active source is the given ID, and its display name is "Local Folder" only for "folder" and
// "Music Assistant" otherwise. The other fields name Music Assistant.
FallbackStatus fallbackTextStatus(const QString& active, std::optional<FallbackReason> reason)
{
    return {"musicAssistant", "Music Assistant", active, active == "folder" ? "Local Folder" : "Music Assistant",
            std::move(reason)};
}

} // namespace

// While the active source is Music Assistant itself, summary returns nothing even with a reason,
// and the subtitle is its plain name. On the folder, the summary names the reason: "unreachable"
// adds the switch-back sentence, and no reason leaves just "Using Local Folder.". The folder's
// subtitle notes that Music Assistant is unavailable.
TEST(FallbackTextTest, SummaryAndSubtitle)
{
    EXPECT_FALSE(FallbackText::summary(fallbackTextStatus("musicAssistant", FallbackReason::unreachable("m"))));
    EXPECT_EQ(FallbackText::subtitle(fallbackTextStatus("musicAssistant", FallbackReason::unreachable("m"))),
              "Music Assistant");
    EXPECT_EQ(FallbackText::summary(fallbackTextStatus("folder", FallbackReason::unreachable("m"))),
              QString("Using Local Folder: Music Assistant can't be reached. Tavlen switches back when it is."));
    EXPECT_EQ(FallbackText::summary(fallbackTextStatus("folder", FallbackReason::notConfigured())),
              QString("Using Local Folder: Music Assistant isn't set up."));
    EXPECT_EQ(FallbackText::summary(fallbackTextStatus("folder", std::nullopt)), QString("Using Local Folder."));
    EXPECT_EQ(FallbackText::subtitle(fallbackTextStatus("folder", std::nullopt)),
              "Local Folder (Music Assistant unavailable)");
}

// A restore gives a "Back on" title with no detail. A fallback gives the "Using" title, with the
// reason as detail text without a closing period, or none when there is no reason.
TEST(FallbackTextTest, Notices)
{
    EXPECT_EQ(FallbackText::notice(Activation::restore, fallbackTextStatus("musicAssistant", std::nullopt)),
              (FallbackNotice{"Back on Music Assistant", std::nullopt}));
    EXPECT_EQ(FallbackText::notice(Activation::fallback, fallbackTextStatus("folder", FallbackReason::unreachable("m"))),
              (FallbackNotice{"Using Local Folder", QString("Music Assistant can't be reached")}));
    EXPECT_EQ(FallbackText::notice(Activation::fallback, fallbackTextStatus("folder", FallbackReason::notConfigured())),
              (FallbackNotice{"Using Local Folder", QString("Music Assistant isn't set up")}));
    EXPECT_EQ(FallbackText::notice(Activation::fallback, fallbackTextStatus("folder", std::nullopt)),
              (FallbackNotice{"Using Local Folder", std::nullopt}));
    // A user activation must read exactly like a fallback, for no reason, for notConfigured and
    // for unreachable.
    for (const auto& reason : {std::optional<FallbackReason>(), std::optional(FallbackReason::notConfigured()),
                               std::optional(FallbackReason::unreachable("m"))})
        EXPECT_EQ(FallbackText::notice(Activation::user, fallbackTextStatus("folder", reason)),
                  FallbackText::notice(Activation::fallback, fallbackTextStatus("folder", reason)));
}
