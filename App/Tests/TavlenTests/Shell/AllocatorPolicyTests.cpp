// The allocator's terms against what hostile skins leave behind: threads that read the hostile
// archives as the player reads a skin (parse, then draw the main window's base) leave little free
// memory held in their arenas once the reads are done. Only meaningful over glibc's allocator, so
// skipped under a sanitizer's.
#include "System/AllocatorPolicy.h"

#include "SkinKit/Rendering/MainWindowRenderer.h"
#include "SkinKit/Skin.h"
#include "SkinKit/SkinError.h"
#include "SkinKit/SkinParser.h"
#include "SkinKitTestSupport/HostileArchives.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <malloc.h>

#include <thread>
#include <vector>

namespace {

namespace HostileArchives = SkinKitTestSupport::HostileArchives;

void readAsThePlayerDoes(const QString& path)
{
    try {
        const SkinKit::Skin skin = SkinKit::SkinParser::parse(path, SkinKit::SkinArchive::Limits::defaults());
        SkinKit::MainWindowRenderer::renderBase(skin, true, 1);
        SkinKit::MainWindowRenderer::renderBase(skin, false, 1);
    } catch (const SkinKit::SkinError&) {
        // refused archives cost their reading all the same
    }
}

std::size_t freeBytesHeldByTheAllocator()
{
    return mallinfo2().fordblks;
}

TEST(AllocatorPolicy, WorkersReadingHostileSkinsLeaveLittleFreeMemoryHeld)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's allocator replaces the one these terms are for";
#endif
    ASSERT_TRUE(Tavlen::AllocatorPolicy::apply());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QStringList paths;
    for (const HostileArchives::Case& hostile : HostileArchives::all(HostileArchives::Scale::full)) {
        QFile file(folder.filePath(hostile.name + QStringLiteral(".wsz")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(hostile.bytes), hostile.bytes.size());
        paths << file.fileName();
    }

    const std::size_t before = freeBytesHeldByTheAllocator();
    constexpr int workers = 4;
    std::vector<std::thread> threads;
    for (int worker = 0; worker < workers; ++worker) {
        threads.emplace_back([&paths] {
            for (int round = 0; round < 2; ++round) {
                for (const QString& path : paths)
                    readAsThePlayerDoes(path);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    // Each worker's arena keeps at most its trim threshold at the top, and little besides; under
    // glibc's own moving thresholds the same reads leave some 90 MB held.
    const std::size_t after = freeBytesHeldByTheAllocator();
    const std::size_t held = after > before ? after - before : 0;
    EXPECT_LE(held, workers * Tavlen::AllocatorPolicy::trimThresholdBytes) << held / 1024 << " KiB held";
}

} // namespace
