// The single instance against a real lock and QLocalServer in a temporary runtime folder per test
// (CTest runs cases as parallel processes that share the real one). A second launch runs its
// blocking hand-over on a thread of its own while the test's thread serves the instance, or on
// the test's thread to keep the instance from answering.
#include "Shell/SingleInstance.h"

#include "Support/ManualClock.h"
#include "TavlenTestSupport/PlayerModelFixture.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/RunTask.h"
#include "TestSupport/TemporaryFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using Tavlen::SingleInstance;
using TavlenTestSupport::PlayerModelFixture;

namespace {

struct SingleInstanceRig {
    TestSupport::TemporaryFolder runtime;
    Support::ManualClock clock;
    SingleInstance instance{runtime.path(), clock};
    QList<QStringList> received;

    SingleInstanceRig()
    {
        QObject::connect(&instance, &SingleInstance::filesReceived,
                         [this](const QStringList& files) { received << files; });
    }

    // A second launch handing `files` over; answers whether the instance said "ok".
    bool secondLaunch(const QStringList& files)
    {
        std::atomic<int> outcome = -1;
        std::thread launch([&] {
            Support::ManualClock otherClock;
            SingleInstance other(runtime.path(), otherClock);
            outcome = other.handOverOrListen(files) == SingleInstance::Launch::handedOver ? 1 : 0;
            // Wakes the test's event loop, which waits for events.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
        });
        PlayerModelFixture::waitUntil([&] { return outcome >= 0; });
        launch.join();
        return outcome == 1;
    }

    // A raw client; the caller writes what it likes.
    std::unique_ptr<QLocalSocket> client()
    {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(instance.socketPath());
        PlayerModelFixture::waitUntil([&] { return socket->state() == QLocalSocket::ConnectedState; });
        return socket;
    }
};

QByteArray singleInstanceFrame(const QByteArray& body)
{
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(body.size()), frame.data());
    return frame + body;
}

} // namespace

TEST(ShellSingleInstance, ASecondLaunchHandsItsFilesOverAndAnEmptyListIsAReopen)
{
    SingleInstanceRig rig;
    ASSERT_EQ(rig.instance.handOverOrListen({}), SingleInstance::Launch::instance);
    ASSERT_TRUE(rig.instance.isListening());
    EXPECT_EQ(QFileInfo(rig.instance.socketPath()).fileName(), QStringLiteral("co.quorbel.tavlen.socket"));

    const QStringList files = {"/music/skin.wsz", "/music/a.mp3", "/music/b.flac"};
    EXPECT_TRUE(rig.secondLaunch(files));
    EXPECT_TRUE(rig.secondLaunch({}));
    EXPECT_EQ(rig.received, QList<QStringList>({files, {}}));
}

TEST(ShellSingleInstance, BadClientsAreDroppedAndTheInstanceAnswersTheNextOne)
{
    SingleInstanceRig rig;
    ASSERT_EQ(rig.instance.handOverOrListen({}), SingleInstance::Launch::instance);
    TestSupport::LogCapture log;

    struct BadClientCase {
        const char* id;
        QByteArray bytes;
        const char* line;
    };
    const BadClientCase cases[] = {
        {"not JSON", singleInstanceFrame("{files"), "is not"},
        {"files not a list of strings", singleInstanceFrame(R"({"files":["/a",3]})"), "is not"},
        {"files missing", singleInstanceFrame(R"({"paths":[]})"), "is not"},
        {"over 1 MiB", QByteArray::fromHex("00100001"), "over 1 MiB"},
    };
    for (const BadClientCase& c : cases) {
        SCOPED_TRACE(c.id);
        auto socket = rig.client();
        socket->write(c.bytes);
        EXPECT_TRUE(PlayerModelFixture::waitUntil([&] { return socket->state() == QLocalSocket::UnconnectedState; }));
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.line)));
    }

    // A sender that stops half-way is dropped 2 s after connecting, on the instance's clock.
    auto silent = rig.client();
    silent->write(singleInstanceFrame(R"({"files":[]})").left(6));
    silent->flush();
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return rig.instance.openConnections() == 1; }));
    rig.clock.advance(std::chrono::milliseconds(1999));
    TestSupport::runPending();
    EXPECT_EQ(silent->state(), QLocalSocket::ConnectedState);
    rig.clock.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(PlayerModelFixture::waitUntil([&] { return silent->state() == QLocalSocket::UnconnectedState; }));
    EXPECT_TRUE(log.contains(QStringLiteral("silent")));

    EXPECT_TRUE(rig.received.isEmpty());
    EXPECT_TRUE(rig.secondLaunch({"/music/a.mp3"}));
    EXPECT_EQ(rig.received, QList<QStringList>({{"/music/a.mp3"}}));
}

TEST(ShellSingleInstance, RelativeAndEmptyPathsAreDroppedOneByOne)
{
    EXPECT_EQ(SingleInstance::decode(R"({"files":["/a.mp3","","b.mp3","/c.wsz"]})"),
              std::optional<QStringList>({"/a.mp3", "/c.wsz"}));
    EXPECT_EQ(SingleInstance::decode(R"({"files":[]})"), std::optional<QStringList>(QStringList()));
    EXPECT_EQ(SingleInstance::decode(R"([])"), std::nullopt);
    EXPECT_EQ(SingleInstance::decode(R"({"files":"/a"})"), std::nullopt);
}

TEST(ShellSingleInstance, ALaunchTheInstanceDoesNotAnswerEndsWithoutTakingItsPlace)
{
    struct UnansweredCase {
        const char* id;
        bool socketGone; // the instance holds the lock, but its socket file was removed
    };
    for (const UnansweredCase& c : {UnansweredCase{"instance busy", false}, UnansweredCase{"socket gone", true}}) {
        SCOPED_TRACE(c.id);
        SingleInstanceRig rig;
        ASSERT_EQ(rig.instance.handOverOrListen({}), SingleInstance::Launch::instance);
        if (c.socketGone) {
            ASSERT_TRUE(QFile::remove(rig.instance.socketPath()));
        }
        TestSupport::LogCapture log;

        // The second launch waits on the instance's own thread, so the instance is busy for the
        // whole wait, however long it is.
        SingleInstance second(rig.runtime.path(), rig.clock, std::chrono::milliseconds(300));
        EXPECT_EQ(second.handOverOrListen({"/music/a.mp3"}), SingleInstance::Launch::unanswered);
        EXPECT_FALSE(second.isListening());
        EXPECT_TRUE(log.contains(QStringLiteral("did not take the files")));
        EXPECT_EQ(QFileInfo::exists(rig.instance.socketPath()), !c.socketGone);
        if (c.socketGone)
            continue;
        // Free again, the instance still opens what the launch left in its socket, and the
        // socket file is still the instance's.
        EXPECT_TRUE(PlayerModelFixture::waitUntil([&] { return !rig.received.isEmpty(); }));
        EXPECT_TRUE(rig.secondLaunch({"/music/b.mp3"}));
        EXPECT_EQ(rig.received, QList<QStringList>({{"/music/a.mp3"}, {"/music/b.mp3"}}));
    }
}

TEST(ShellSingleInstance, AStaleSocketFileIsTakenOver)
{
    TestSupport::TemporaryFolder runtime;
    Support::ManualClock clock;
    // A socket file nobody listens on: a plain file refuses the connection like a dead socket.
    QFile stale(QDir(runtime.path()).filePath(SingleInstance::socketName()));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    SingleInstance instance(runtime.path(), clock);
    EXPECT_EQ(instance.handOverOrListen({"/a.mp3"}), SingleInstance::Launch::instance);
    EXPECT_TRUE(instance.isListening());
}

TEST(ShellSingleInstance, ArgumentsBecomeAbsoluteLocalPaths)
{
    const QStringList arguments = {"tavlen",        "--verbose",        "song.mp3",         "../skins/x.wsz",
                                   "/abs/b.flac",   "file:///tmp/c.ogg", "https://host/d.mp3", ""};
    EXPECT_EQ(SingleInstance::filesFromArguments(arguments, QStringLiteral("/home/u/music")),
              QStringList({"/home/u/music/song.mp3", "/home/u/skins/x.wsz", "/abs/b.flac", "/tmp/c.ogg"}));
}
