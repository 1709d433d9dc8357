// Bad files through the front door: a damaged skin archive and a text file named like music are
// refused with a notice, the current skin and the empty queue stay, and the player keeps running.
#include "EndToEndFixtures.h"
#include "EndToEndSession.h"
#include "MprisRemote.h"

#include "SkinKit/Layout/MainWindowLayout.h"

namespace TavlenEndToEnd {
namespace {

using SkinKit::MainWindowLayout;

class EndToEndBadInput : public EndToEndSession {
protected:
    // The main window without the parts that move on their own or show notices, and without the
    // corner the skin's region cuts off (the screen below shows there) and without the title bar,
    // drawn after the focus, which the hand-over of files moves.
    QImage mainAtRest()
    {
        QImage image = shot(*mainWindow());
        for (const QRectF& area : {MainWindowLayout::marqueeHitArea, MainWindowLayout::timeHitArea,
                                   MainWindowLayout::visualizer, QRectF(24, 28, 15, 9), MainWindowLayout::titleBar})
            for (int y = int(area.top()); y < int(area.bottom()); ++y)
                for (int x = int(area.left()); x < int(area.right()); ++x)
                    image.setPixel(x, y, 0);
        return image;
    }

    QImage marquee() { return shot(*mainWindow()).copy(MainWindowLayout::marqueeHitArea.toRect()); }
};

TEST_F(EndToEndBadInput, DamagedSkinAndTextAsFlacAreRefusedWithANoticeAndNothingBreaks)
{
    const QString skin = EndToEndFixtures::firstSkin().writeWsz(user->skinsFolder(), QStringLiteral("first.wsz"));
    launch({skin});
    ASSERT_TRUE(waitForSkinDrawn(EndToEndFixtures::firstSkin())) << "the fixture skin was not drawn";
    const QImage before = mainAtRest();
    const QImage marqueeBefore = marquee();
    keep(QStringLiteral("before"), before);

    const QString damaged = EndToEndFixtures::writeDamagedSkin(user->filesFolder());
    ASSERT_EQ(runSecond({damaged}), std::optional<int>(0));
    EXPECT_TRUE(waitFor([&] { return player->log().contains(QStringLiteral("could not load skin damaged.wsz")); }))
        << "no refusal of the damaged archive";
    QImage notice;
    EXPECT_TRUE(waitFor([&] {
        notice = marquee();
        return notice != marqueeBefore;
    })) << "the marquee shows no notice";
    keep(QStringLiteral("skin-notice"), notice);
    EXPECT_TRUE(player->running()) << "the player ended on a damaged skin";
    const QImage afterSkin = mainAtRest();
    keep(QStringLiteral("after-damaged-skin"), afterSkin);
    EXPECT_EQ(afterSkin, before) << "the current skin did not stay";

    // The text file's notice replaces the skin's.
    const QImage skinNotice = notice;
    const QString text = EndToEndFixtures::writeTextAsFlac(user->filesFolder());
    ASSERT_EQ(runSecond({text}), std::optional<int>(0));
    EXPECT_TRUE(waitFor([&] {
        notice = marquee();
        return notice != marqueeBefore && notice != skinNotice;
    })) << "the marquee shows no notice for the text file";
    keep(QStringLiteral("file-notice"), notice);
    EXPECT_TRUE(player->running()) << "the player ended on a text file";
    EXPECT_NE(MprisRemote::playbackStatus(), QStringLiteral("Playing"));
    EXPECT_TRUE(MprisRemote::title().isEmpty()) << "something was added: " << MprisRemote::title().toStdString();
}

} // namespace
} // namespace TavlenEndToEnd
