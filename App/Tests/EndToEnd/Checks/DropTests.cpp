// Files dragged from another program and dropped on the playlist window, through the XDND
// protocol as a file manager speaks it: a folder dropped on any part of the window (the track list,
// the title bar, the scroll bar, the bottom bar) is taken and its files are added, at normal and
// double size (Ctrl+D).
#include "EndToEndFixtures.h"
#include "EndToEndSession.h"
#include "XDragSource.h"

#include <QFileInfo>

namespace TavlenEndToEnd {
namespace {

class EndToEndDrops : public EndToEndSession {};

TEST_F(EndToEndDrops, AFolderDroppedOnAnyPartOfThePlaylistWindowIsAddedAtBothSizes)
{
    writeReturningUser();
    const QStringList music = EndToEndFixtures::writeMusic(user->musicFolder());
    const QUrl album = QUrl::fromLocalFile(QFileInfo(music.first()).absolutePath());
    launchWithFirstSkin();
    ASSERT_TRUE(openSkinned(QStringLiteral("ctrl+3"))) << "Ctrl+3 opened no playlist";

    // Skin pixels of the playlist window (275 × 116) on each of its parts.
    const struct {
        const char* part;
        QPoint skinPixel;
    } parts[] = {
        {"track list", {133, 49}},
        {"title bar", {100, 10}},
        {"scroll bar", {264, 40}},
        {"bottom bar", {125, 112}},
    };
    int added = 0;
    for (const int scale : {1, 2}) {
        if (scale == 2)
            keyOnMain(QStringLiteral("ctrl+d"));
        ASSERT_TRUE(waitFor([&] {
            const QList<XWindow> skinned = skinnedWindows();
            return skinned.size() == 2 && skinned.last().geometry.size() == QSize(275, 116) * scale;
        })) << "the playlist window is not at scale " << scale;
        for (const auto& part : parts) {
            SCOPED_TRACE(testing::Message() << part.part << " at scale " << scale);
            const std::optional<XWindow> playlist = settled(skinnedWindows().last());
            ASSERT_TRUE(playlist.has_value());
            const std::optional<XDragSource::Outcome> outcome =
                XDragSource::drop(playlist->id, playlist->geometry.topLeft() + part.skinPixel * scale, {album}, patience);
            ASSERT_TRUE(outcome.has_value()) << "the playlist window took part in no drag";
            EXPECT_TRUE(outcome->accepted) << "the window refused the drag";
            EXPECT_TRUE(outcome->dropped) << "the window did not take the drop";
            added += int(music.size());
            EXPECT_TRUE(waitFor([&] { return storedQueueLength() == added; }))
                << "the queue holds " << storedQueueLength().value_or(-1) << " tracks, not " << added;
        }
        keep(QStringLiteral("scale-%1").arg(scale), display->screenshot());
    }
}

} // namespace
} // namespace TavlenEndToEnd
