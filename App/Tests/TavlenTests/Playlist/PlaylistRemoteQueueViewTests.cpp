// The playlist window on screen while a remote queue changes under it: the list and the shade
// strip show every new snapshot, also one that keeps the rows and only moves the current item.
#include "PlaylistTestRig.h"
#include "PlaylistWindowReference.h"
#include "PlaylistWindowRig.h"

#include "Playlist/PlaylistShadeView.h"

#include "SkinKit/Rendering/ImageDiff.h"

#include <QScreen>

#include <gtest/gtest.h>

using namespace PlaylistWindowTesting;
using TavlenTests::PlaylistRig;

namespace {

// What the screen shows of the view: the window's last flushed pixels, not a fresh render.
QImage remoteQueueOnScreen(QWidget& view)
{
    return view.screen()->grabWindow(view.winId()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// What the view should show now: the list is painted from the model on every render; the shade
// strip keeps its text images, so it is drawn afresh from the model's line.
QImage remoteQueueExpected(PlaylistWindowRig& rig, bool shaded)
{
    if (!shaded)
        return rig.rendered();
    const Tavlen::PlaylistShadeView* shade = rig.windowView()->shade();
    return playlistShadeReference(rig.skin.skin, 275, rig.view->isActiveWindow(), shade->title(), shade->time(),
                                  rig.scale);
}

bool remoteQueueShownAsExpected(PlaylistWindowRig& rig, bool shaded)
{
    return TavlenTestSupport::PlayerModelFixture::waitUntil(
        [&] {
            const QImage expected = remoteQueueExpected(rig, shaded);
            const QImage shown = remoteQueueOnScreen(*rig.view);
            return shown.size() == expected.size()
                && SkinKit::ImageDiff::compare(shown, expected, 0, {}).differing == 0;
        },
        std::chrono::seconds(5));
}

MusicBackendKit::RemoteQueueSnapshot remoteQueueRenamed(MusicBackendKit::RemoteQueueSnapshot snapshot, int item,
                                                        const QString& title)
{
    snapshot.items[item].title = title;
    return snapshot;
}

} // namespace

TEST(PlaylistRemoteQueueView, TheListAndTheShadeStripFollowEveryChangeOfTheCurrentItem)
{
    const struct {
        const char* id;
        MusicBackendKit::RemoteQueueSnapshot before;
        MusicBackendKit::RemoteQueueSnapshot after;
        std::optional<int> current;
        QString shadeTitle;
    } cases[] = {
        {"current moves", PlaylistRig::snapshot(3, 0), PlaylistRig::snapshot(3, 2), 2, QStringLiteral("3. Song 2")},
        {"current becomes none", PlaylistRig::snapshot(3, 1), PlaylistRig::snapshot(3, std::nullopt), std::nullopt,
         QStringLiteral("[No file]")},
        {"current title changes in place", PlaylistRig::snapshot(3, 1),
         remoteQueueRenamed(PlaylistRig::snapshot(3, 1), 1, QStringLiteral("Encore")), 1, QStringLiteral("2. Encore")},
    };
    for (const auto& c : cases) {
        for (const bool shaded : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.id << (shaded ? ", shaded" : ", normal"));
            PlaylistWindowRig rig(1, PlaylistLayout::Steps::zero(), shaded);
            rig.playlist().setRemote(c.before);
            rig.activate();
            ASSERT_TRUE(remoteQueueShownAsExpected(rig, shaded)) << "before";

            rig.playlist().setRemote(c.after);
            std::optional<int> marked;
            for (const Tavlen::PlaylistModel::Row& row : rig.playlist().rows())
                if (row.isCurrent)
                    marked = row.index;
            EXPECT_EQ(marked, c.current);
            if (shaded) {
                EXPECT_EQ(rig.windowView()->shade()->title(), c.shadeTitle);
            }
            EXPECT_TRUE(remoteQueueShownAsExpected(rig, shaded)) << "after";
        }
    }
}
