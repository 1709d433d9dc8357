// Track and disc numbers: the text rule, and real files of each kind TagLib reads.
#include "FolderBackendKit/FolderTrackNumbers.h"
#include "FolderBackendKitTestSupport/TaggedAudio.h"
#include "TestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>

using namespace FolderBackendKit;
using FolderBackendKitTestSupport::TaggedAudio;
using Numbers = FolderTrackNumbers::Numbers;

namespace {

// One row of the text rule: the tag text and the number expected from it, or none.
struct NumberTextCase {
    const char* text;
    std::optional<qint64> number;
};

class NumberText : public testing::TestWithParam<NumberTextCase> {};

TEST_P(NumberText, Parse)
{
    EXPECT_EQ(FolderTrackNumbers::parse(QString::fromUtf8(GetParam().text)), GetParam().number) << GetParam().text;
}

// The rows trace the rule. The number before a slash is taken, or the one after it if nothing
// comes before ("/12" gives 12). Leading zeros, "+", spaces, a tab and a no-break space around it
// are accepted, but a leading newline is not. Zero, negatives, words, letters, empty text, bare
// slashes, a non-ASCII digit and values above the qint64 maximum give nothing; the maximum itself
// is accepted.
INSTANTIATE_TEST_SUITE_P(
    FolderTrackNumbers, NumberText,
    testing::Values(NumberTextCase{"3/12", 3}, NumberTextCase{"03", 3}, NumberTextCase{" 7 ", 7},
                    NumberTextCase{"+4", 4}, NumberTextCase{"/12", 12}, NumberTextCase{"7/", 7},
                    NumberTextCase{"\t5\u00a0", 5}, NumberTextCase{"0", std::nullopt},
                    NumberTextCase{"0/10", std::nullopt}, NumberTextCase{"-2", std::nullopt},
                    NumberTextCase{"3 of 12", std::nullopt}, NumberTextCase{"A1", std::nullopt},
                    NumberTextCase{"", std::nullopt}, NumberTextCase{"//", std::nullopt},
                    NumberTextCase{"99999999999999999999", std::nullopt}, NumberTextCase{"\n3", std::nullopt},
                    NumberTextCase{"\u0663", std::nullopt}, NumberTextCase{"9223372036854775807", 9223372036854775807}));

TEST(FolderTrackNumbers, RealFiles)
{
    TestSupport::TemporaryFolder folder;
    AudioCoreTestSupport::TestTags numbered;
    numbered.trackNumber = QStringLiteral("3/12");
    numbered.discNumber = QStringLiteral("2");

    // FLAC text tags: "3/12" gives track 3, and "2" gives disc 2.
    EXPECT_EQ(FolderTrackNumbers::read(TaggedAudio::flac(folder.path(), "a.flac", numbered)), (Numbers{3, 2}));
    // The MP4 track pair (5, 12) gives track 5; no disc tag is written, so there is no disc.
    EXPECT_EQ(FolderTrackNumbers::read(TaggedAudio::m4a(folder.path(), "b.m4a", {}, std::pair(5, 12))), (Numbers{5, std::nullopt}));
    // A track number of 0 in the MP4 pair counts as absent.
    EXPECT_EQ(FolderTrackNumbers::read(TaggedAudio::m4a(folder.path(), "c.m4a", {}, std::pair(0, 12))), (Numbers{}));
    // A WAV with only a disc tag of "2/2" gives disc 2 and no track.
    EXPECT_EQ(FolderTrackNumbers::read(TaggedAudio::wavWithDiscOnly(folder.path(), "d.wav", "2/2")), (Numbers{std::nullopt, 2}));
    EXPECT_EQ(FolderTrackNumbers::read(TaggedAudio::flac(folder.path(), "e.flac")), (Numbers{}));
    // Untagged noise and a missing file both give empty numbers instead of an error.
    EXPECT_EQ(FolderTrackNumbers::read(TaggedAudio::noise(folder.path(), "f.mp3")), (Numbers{}));
    EXPECT_EQ(FolderTrackNumbers::read(folder.filePath("missing.flac")), (Numbers{}));
}

} // namespace
