// A second launch while the running player is busy. The player is stopped (SIGSTOP) while the
// second launch waits, so its main thread answers nothing, as when it is stuck in long work;
// the second launch must wait for it rather than take its place.
#include "EndToEndFixtures.h"
#include "EndToEndSession.h"

#include <QFile>

#include <csignal>
#include <optional>
#include <utility>

#include <sys/stat.h>

namespace TavlenEndToEnd {
namespace {

// How long the running player stays stopped: longer than a launch ever waited for an answer
// before it took a silent player for gone.
constexpr int secondLaunchBusyMilliseconds = 5000;

// The identity of a file: a socket removed and made anew differs in inode or change time.
std::optional<std::pair<ino_t, timespec>> secondLaunchFileIdentity(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return std::pair{status.st_ino, status.st_ctim};
}

bool secondLaunchSameFile(const std::optional<std::pair<ino_t, timespec>>& a,
                          const std::optional<std::pair<ino_t, timespec>>& b)
{
    return a && b && a->first == b->first && a->second.tv_sec == b->second.tv_sec
           && a->second.tv_nsec == b->second.tv_nsec;
}

// Resumes a stopped process when it goes, whatever the test's assertions did.
struct SecondLaunchResume {
    pid_t pid;
    ~SecondLaunchResume() { ::kill(pid, SIGCONT); }
};

class EndToEndSecondLaunch : public EndToEndSession {};

TEST_F(EndToEndSecondLaunch, WhileTheFirstIsBusyItsFileOpensInTheFirstAndOneProcessIsLeft)
{
    launch({EndToEndFixtures::firstSkin().writeWsz(user->skinsFolder(), QStringLiteral("first.wsz"))});
    ASSERT_TRUE(waitForSkinDrawn(EndToEndFixtures::firstSkin())) << "the first skin was not drawn";
    const QString secondSkin =
        EndToEndFixtures::secondSkin().writeWsz(user->skinsFolder(), QStringLiteral("second.wsz"));
    const QString socket = user->runtimeFolder() + QStringLiteral("/co.quorbel.tavlen.socket");
    const auto socketBefore = secondLaunchFileIdentity(socket);
    ASSERT_TRUE(socketBefore.has_value()) << "the player has no hand-over socket";

    const pid_t first = pid_t(player->pid());
    ASSERT_EQ(::kill(first, SIGSTOP), 0);
    SecondLaunchResume resume{first};
    const std::unique_ptr<PlayerProcess> second = startSecond({secondSkin});
    ASSERT_TRUE(second->started());
    // Waiting for what must not happen: the second launch ending, showing windows of its own or
    // replacing the player's socket while the player is stopped.
    EXPECT_FALSE(waitFor(
        [&] {
            return !second->running() || !display->windowsOf(second->pid()).isEmpty()
                   || !secondLaunchSameFile(socketBefore, secondLaunchFileIdentity(socket));
        },
        secondLaunchBusyMilliseconds))
        << "the second launch did not wait for the busy player";

    ASSERT_EQ(::kill(first, SIGCONT), 0);
    EXPECT_EQ(second->waitForExit(patience), std::optional<int>(0))
        << "the second launch did not hand its file over and end once the player answered";
    EXPECT_TRUE(waitForSkinDrawn(EndToEndFixtures::secondSkin())) << "the second skin did not open in the player";
    EXPECT_TRUE(player->running());
    EXPECT_TRUE(secondLaunchSameFile(socketBefore, secondLaunchFileIdentity(socket)))
        << "the player's socket was replaced";
}

} // namespace
} // namespace TavlenEndToEnd
