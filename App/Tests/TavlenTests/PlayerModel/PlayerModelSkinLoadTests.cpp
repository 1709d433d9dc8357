// Skin loading: the success and failure steps, the generation guard, the warnings printed and the
// notice of a partial skin.
#include "TavlenTestSupport/PlayerModelFixture.h"

#include "SkinKitTestSupport/SkinFactory.h"
#include "TestSupport/FifoWithoutWriter.h"
#include "TestSupport/HeldWorkers.h"
#include "TestSupport/TemporaryFolder.h"

#include <QThreadPool>

#include <gtest/gtest.h>

using SkinKitTestSupport::SkinFactory;
using TavlenTestSupport::PlayerModelFixture;

namespace {

void skinLoadWait(const std::function<bool()>& condition)
{
    ASSERT_TRUE(PlayerModelFixture::waitUntil(condition));
    QThreadPool::globalInstance()->waitForDone();
    TestSupport::runPending();
}

} // namespace

TEST(PlayerModelSkinLoadTest, ASuccessPublishesTheSkinAndTellsEveryone)
{
    TestSupport::TemporaryFolder folder;
    SkinFactory factory;
    factory.sheet(QStringLiteral("NUMBERS"), SkinFactory::Format::undecodable)
        .member(QStringLiteral("viscolor.txt"), SkinFactory::visColorText(24));
    const QString path = factory.writeWsz(folder.path(), QStringLiteral("My.Skin.wsz"));
    PlayerModelFixture f(PlayerModelFixture::withSkinsFolder({}, folder.path()));
    f.model->setErrorMessage(QStringLiteral("old.wsz: broken"));
    f.visualizer->setShaded(true); // waits for the next layout

    testing::internal::CaptureStdout();
    f.model->loadSkin(path);
    skinLoadWait([&] { return f.model->skin().has_value(); });
    const std::string printed = testing::internal::GetCapturedStdout();

    ASSERT_TRUE(f.model->mainWindowBase());
    EXPECT_EQ(f.model->mainWindowBase()->focused.size(), QSize(275, 116));
    EXPECT_EQ(f.model->mainWindowBase()->unfocused.size(), QSize(275, 116));
    EXPECT_NE(f.model->mainWindowBase()->focused, f.model->mainWindowBase()->unfocused);
    EXPECT_EQ(f.model->skinName(), QStringLiteral("My.Skin"));
    EXPECT_EQ(f.model->errorMessage(), std::nullopt);
    EXPECT_EQ(f.defaults.stringValue(QStringLiteral("lastSkinPath")).valueOr(QString()), path);
    EXPECT_EQ(f.visualizer->colors(), f.model->skin()->visColors());
    EXPECT_TRUE(f.visualizer->bars().smallVis) << "laid out with the colours";
    EXPECT_EQ(f.skinLookups(), QStringList{QStringLiteral("My.Skin.wsz")}) << "the skin browser follows the load";
    ASSERT_FALSE(f.model->skin()->warnings().isEmpty());
    std::string expected;
    for (const QString& warning : f.model->skin()->warnings())
        expected += "[My.Skin.wsz] " + warning.toStdString() + "\n";
    EXPECT_EQ(printed, expected);
    ASSERT_TRUE(f.model->notice()) << "a partial skin says so where it is applied";
    EXPECT_EQ(f.model->notice()->text, "My.Skin is partial: " + f.model->skin()->warnings().constFirst());
}

TEST(PlayerModelSkinLoadTest, ABrokenArchiveKeepsTheGoodSkinAndASuccessClearsTheError)
{
    TestSupport::TemporaryFolder folder;
    const QString good = SkinFactory().writeWsz(folder.path(), QStringLiteral("good.wsz"));
    const QString broken = folder.write(QStringLiteral("broken.wsz"), "no zip at all");
    PlayerModelFixture f;
    f.model->loadSkin(good);
    skinLoadWait([&] { return f.model->skin().has_value(); });

    f.model->loadSkin(broken);
    skinLoadWait([&] { return f.model->errorMessage().has_value(); });

    EXPECT_TRUE(f.model->errorMessage()->startsWith(QStringLiteral("broken.wsz: Unreadable archive")))
        << f.model->errorMessage()->toStdString();
    ASSERT_TRUE(f.model->notice());
    EXPECT_EQ(f.model->notice()->text, QStringLiteral("Could not load broken"));
    EXPECT_EQ(f.model->skinName(), QStringLiteral("good"));
    EXPECT_TRUE(f.model->skin().has_value());
    EXPECT_EQ(f.defaults.stringValue(QStringLiteral("lastSkinPath")).valueOr(QString()), good);

    f.model->loadSkin(good);
    skinLoadWait([&] { return !f.model->errorMessage().has_value(); });
}

// "Open Skin…", a dropped file and the command line all load through loadSkin: a FIFO named like
// a skin, which no process writes to, fails at once with a reason instead of holding a worker.
TEST(PlayerModelSkinLoadTest, AFifoNamedLikeASkinFailsAtOnce)
{
    TestSupport::TemporaryFolder folder;
    const TestSupport::FifoWithoutWriter fifo(folder.filePath(QStringLiteral("stuck.wsz")));
    PlayerModelFixture f;

    f.model->loadSkin(fifo.path());
    skinLoadWait([&] { return f.model->errorMessage().has_value(); });

    EXPECT_EQ(f.model->errorMessage(), QStringLiteral("stuck.wsz: Unreadable archive: Not a regular file"));
    EXPECT_FALSE(f.model->skin().has_value());
}

TEST(PlayerModelSkinLoadTest, AReadThatFinishesAfterANewerRequestIsDropped)
{
    TestSupport::TemporaryFolder folder;
    const QString first = SkinFactory().writeWsz(folder.path(), QStringLiteral("first.wsz"));
    const QString second = SkinFactory().writeWsz(folder.path(), QStringLiteral("second.wsz"));
    PlayerModelFixture f(PlayerModelFixture::withSkinsFolder({}, folder.path()));

    // The first read finishes on the worker; its result waits for the main thread while the
    // second request starts, and the second read finishes later. The workers are held until the
    // first request awaits its read, so the read cannot finish before it is awaited.
    TestSupport::HeldWorkers held;
    f.model->loadSkin(first);
    held.release();
    f.model->loadSkin(second);
    skinLoadWait([&] { return f.model->skin().has_value(); });

    EXPECT_EQ(f.model->skinName(), QStringLiteral("second"));
    EXPECT_EQ(f.defaults.stringValue(QStringLiteral("lastSkinPath")).valueOr(QString()), second);
    EXPECT_EQ(f.skinLookups(), QStringList{QStringLiteral("second.wsz")});
}

TEST(PlayerModelSkinLoadTest, AFailureAfterASuccessIsDroppedWhenANewerLoadStarted)
{
    TestSupport::TemporaryFolder folder;
    const QString broken = folder.write(QStringLiteral("broken.wsz"), "no zip at all");
    const QString good = SkinFactory().writeWsz(folder.path(), QStringLiteral("good.wsz"));
    PlayerModelFixture f;

    {
        // Neither read may finish before both loads are asked for.
        TestSupport::HeldWorkers held;
        f.model->loadSkin(broken);
        f.model->loadSkin(good);
    }
    skinLoadWait([&] { return f.model->skin().has_value(); });

    EXPECT_EQ(f.model->errorMessage(), std::nullopt);
    EXPECT_EQ(f.model->notice(), std::nullopt);
}
