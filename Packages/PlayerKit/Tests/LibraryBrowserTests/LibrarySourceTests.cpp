// Library sources: the start-up id, and the probes made from an operation.
#include "LibraryBrowser/LibrarySource.h"
#include "LibraryBrowser/LibrarySourceSelection.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "MusicBackendKitTestSupport/FakeMusicBackend.h"
#include "TestSupport/RunTask.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace LibraryBrowser;
using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::MusicBackendError;
using MusicBackendKitTestSupport::FakeMusicBackend;
using Operation = FakeMusicBackend::Operation;

namespace {

// Every fake here has only the search capability; they differ only by id and display name.
std::shared_ptr<FakeMusicBackend> librarySourceFake(const QString& id, const QString& name)
{
    return std::make_shared<FakeMusicBackend>(id, name, BackendCapabilities::search);
}

// Two sources that both report themselves configured. The first id is the fallback that most
// resolve cases use.
QList<LibrarySource> librarySourcePair()
{
    return {LibrarySource(librarySourceFake("musicAssistant", "Music Assistant"), [] { return true; }),
            LibrarySource(librarySourceFake("folder", "Local Folder"), [] { return true; })};
}

struct LibrarySourceResolveCase {
    const char* id;
    std::optional<QString> stored;
    QString fallback;
    QString expected;
};

class LibrarySourceResolveTest : public testing::TestWithParam<LibrarySourceResolveCase> {};

// Builds a probe over the operation with SourceProbes::checking and runs it to completion with a
// default-constructed cancellation token. It returns the outcome the probe reports.
SourceProbeOutcome librarySourceProbeOver(std::function<QCoro::Task<void>(Support::CancellationToken)> operation)
{
    auto probe = SourceProbes::checking(std::move(operation));
    return TestSupport::runTask(probe({}));
}

} // namespace

// resolve picks the stored id when some source has it, and the fallback when a source has that
// instead. Otherwise it takes the first source in the list, as the unknown-fallback cases show. An
// empty stored string is treated like no stored value.
TEST_P(LibrarySourceResolveTest, ResolvesTheStartID)
{
    const LibrarySourceResolveCase& c = GetParam();
    EXPECT_EQ(LibrarySourceSelection::resolve(c.stored, librarySourcePair(), c.fallback), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LibrarySourceResolveTest,
    testing::Values(LibrarySourceResolveCase{"absent", std::nullopt, "musicAssistant", "musicAssistant"},
                    LibrarySourceResolveCase{"storedFolder", "folder", "musicAssistant", "folder"},
                    LibrarySourceResolveCase{"emptyStored", "", "musicAssistant", "musicAssistant"},
                    LibrarySourceResolveCase{"removedSource", "plex", "musicAssistant", "musicAssistant"},
                    LibrarySourceResolveCase{"unknownFallback", "plex", "other", "musicAssistant"},
                    LibrarySourceResolveCase{"absentUnknownFallback", std::nullopt, "other", "musicAssistant"},
                    LibrarySourceResolveCase{"storedBeatsFallback", "folder", "musicAssistant", "folder"}),
    [](const testing::TestParamInfo<LibrarySourceResolveCase>& info) { return std::string(info.param.id); });

// An operation that completes normally means reachable. A not-configured error keeps its kind and
// its own message. Other backend errors, such as unauthorized, become unreachable with the error's
// description. A std::exception gives its what() text, and any other thrown value gives a generic
// message. The co_return after each throw makes the lambda a coroutine, so the throw happens
// inside the task rather than when the lambda is called.
TEST(SourceProbesTest, MapsHowTheOperationEnds)
{
    EXPECT_EQ(librarySourceProbeOver([](Support::CancellationToken) -> QCoro::Task<void> { co_return; }),
              SourceProbeOutcome::reachable());
    EXPECT_EQ(librarySourceProbeOver([](Support::CancellationToken) -> QCoro::Task<void> {
                  throw MusicBackendError::notConfigured("Choose a folder.");
                  co_return;
              }),
              SourceProbeOutcome::notConfigured("Choose a folder."));
    EXPECT_EQ(librarySourceProbeOver([](Support::CancellationToken) -> QCoro::Task<void> {
                  throw MusicBackendError::unauthorized();
                  co_return;
              }),
              SourceProbeOutcome::unreachable("The music source rejected the sign-in."));
    EXPECT_EQ(librarySourceProbeOver([](Support::CancellationToken) -> QCoro::Task<void> {
                  throw std::runtime_error("Connection refused");
                  co_return;
              }),
              SourceProbeOutcome::unreachable("Connection refused"));
    EXPECT_EQ(librarySourceProbeOver([](Support::CancellationToken) -> QCoro::Task<void> {
                  throw 42;
                  co_return;
              }),
              SourceProbeOutcome::unreachable("An unknown error occurred."));
}

// A source built without its own probe connects its backend on every probe, and the outcome
// follows that connect. The call count of 2 shows that nothing is cached between probes.
TEST(LibrarySourceTest, WithoutAProbeIsReachableExactlyWhenItsBackendConnects)
{
    auto fake = librarySourceFake("folder", "Local Folder");
    LibrarySource source(fake, [] { return true; });

    EXPECT_EQ(TestSupport::runTask(source.probe({})), SourceProbeOutcome::reachable());
    fake->fail(Operation::connect, MusicBackendError::unreachable("Folder missing"));
    EXPECT_EQ(TestSupport::runTask(source.probe({})), SourceProbeOutcome::unreachable("Folder missing"));
    EXPECT_EQ(fake->callCount(Operation::connect), 2);
}

// The id and display name are fixed when the source is built, so replacing the backend leaves them
// unchanged. isConfigured comes from the closure passed in, which returns false here, not from the
// backend.
TEST(LibrarySourceTest, KeepsItsIDAndNameWhenTheBackendIsReplaced)
{
    LibrarySource source(librarySourceFake("folder", "Local Folder"), [] { return false; });
    source.backend = librarySourceFake("other", "Other");
    EXPECT_EQ(source.id, "folder");
    EXPECT_EQ(source.displayName, "Local Folder");
    EXPECT_FALSE(source.isConfigured());
}
