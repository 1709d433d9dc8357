// Choosing an album folder's cover reference from the walk's images.
#include "FolderBackendKit/FolderArtwork.h"

#include <gtest/gtest.h>

using namespace FolderBackendKit;

namespace {

// A case row: the image names found in the album folder, an image found in a subfolder, whether
// the album is synthetic (no folder path), and the expected raw reference.
struct ImageRefCase {
    const char* id;
    QStringList images;
    std::optional<QString> nestedImage;
    bool synthetic;
    std::optional<QString> reference;
};

class ImageRef : public testing::TestWithParam<ImageRefCase> {};

TEST_P(ImageRef, PrefersTheCoverNamesInOrder)
{
    const ImageRefCase& c = GetParam();
    FolderWalk::Album album;
    album.images = c.images;
    album.nestedImage = c.nestedImage;
    // A synthetic album keeps folderPath unset, and even a nested cover then gives no reference.
    if (!c.synthetic)
        album.folderPath = QStringLiteral("Artist/Album");
    const std::optional<MusicBackendKit::ArtworkRef> ref = FolderArtwork::imageRef(album);
    // Comparing optional raw values checks absence and the exact text in one expectation.
    EXPECT_EQ(ref ? std::optional(ref->rawValue) : std::nullopt, c.reference);
}

// The rows show that cover names beat folder names whatever the listing order, that matching
// ignores case while keeping the spelling on disk, that the first of two spellings wins, that
// front.jpeg is not a cover name, and that a nested image is used when the folder has no cover.
// Each row's id names the test.
INSTANTIATE_TEST_SUITE_P(
    FolderArtwork, ImageRef,
    testing::Values(
        ImageRefCase{"coverBeforeFolder", {"Folder.PNG", "cover.jpeg"}, std::nullopt, false, "file:Artist/Album/cover.jpeg"},
        ImageRefCase{"spelledAsOnDisk", {"folder.png", "Cover.JPG"}, std::nullopt, false, "file:Artist/Album/Cover.JPG"},
        ImageRefCase{"firstSpellingWins", {"COVER.jpg", "cover.JPG"}, std::nullopt, false, "file:Artist/Album/COVER.jpg"},
        ImageRefCase{"frontJpegIsNoCover", {"front.jpeg"}, std::nullopt, false, std::nullopt},
        ImageRefCase{"nested", {"front.jpeg"}, "Artist/Album/CD 1/front.jpg", false, "file:Artist/Album/CD 1/front.jpg"},
        ImageRefCase{"syntheticHasNone", {}, "Artist/x/cover.jpg", true, std::nullopt}),
    [](const testing::TestParamInfo<ImageRefCase>& info) { return std::string(info.param.id); });

TEST(FolderArtwork, TenCoverNames)
{
    // The list's order is the order of preference that imageRef follows.
    EXPECT_EQ(FolderArtwork::coverNames(),
              (QStringList{"cover.jpg", "cover.jpeg", "cover.png", "folder.jpg", "folder.jpeg", "folder.png",
                           "front.jpg", "front.png", "album.jpg", "album.png"}));
    // Pins the number of sidecar extensions at 21, so a change to that list must update this
    // count.
    EXPECT_EQ(FolderWalk::sidecarExtensions().size(), 21);
}

} // namespace
