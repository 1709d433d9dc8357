// The music folder panel of the Library tab and the welcome window: where it opens.
#include "Settings/ChooseMusicFolder.h"

#include "MusicBackendKitTestSupport/TaskProbe.h"
#include "TavlenTestSupport/DesktopMusicFolder.h"
#include "TavlenTestSupport/FakePanelService.h"
#include "TestSupport/RunTask.h"
#include "TestSupport/TemporaryFolder.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

using MusicBackendKitTestSupport::TaskProbe;

// Each row sets whether a music folder was chosen before and whether the desktop's music folder
// exists on disk, then names the start folder the panel must be asked for.
struct ChooseMusicFolderStartCase {
    const char* id;
    bool folderChosenBefore;    // a music folder is set: the panel is asked to start there
    bool desktopFolderExists;   // the desktop's music folder (XDG_MUSIC_DIR) is on disk
    const char* expectedStart;  // "chosen", "desktop" or "" for the panel's own default
};

// Runs the same test body once per row listed in the instantiation below.
class ChooseMusicFolderStartTest : public testing::TestWithParam<ChooseMusicFolderStartCase> {};

TEST_P(ChooseMusicFolderStartTest, ThePanelOpensAtTheFolderChosenElseAtTheDesktopsMusicFolder)
{
    const ChooseMusicFolderStartCase& row = GetParam();
    TestSupport::TemporaryFolder home;
    // The desktop's music folder is named as Tunes in every row but made only when the row asks.
    // The noDesktopFolderOnDisk row therefore checks that a named but missing folder is not
    // offered as the start.
    const QString desktop = home.filePath(QStringLiteral("Tunes"));
    const QString chosen = home.filePath(QStringLiteral("Library"));
    ASSERT_TRUE(QDir().mkpath(chosen));
    if (row.desktopFolderExists) {
        ASSERT_TRUE(QDir().mkpath(desktop));
    }
    const TavlenTestSupport::DesktopMusicFolder desktopMusic(desktop);
    TavlenTestSupport::FakePanelService panels;

    // The probe holds the running choice; runPending lets it get as far as asking the fake panel
    // service to open.
    TaskProbe<std::optional<QString>> probe(
        Tavlen::chooseMusicFolder(panels, row.folderChosenBefore ? std::optional<QString>(chosen) : std::nullopt));
    TestSupport::runPending();

    ASSERT_EQ(panels.openRequests.size(), 1);
    const std::optional<QString> start = panels.openRequests.first().startFolder;
    const QString expected = QString::fromLatin1(row.expectedStart);
    // An empty expectedStart means no start folder is passed, leaving the panel at its own
    // default.
    if (expected.isEmpty()) {
        EXPECT_EQ(start, std::nullopt);
    } else {
        EXPECT_EQ(start, expected == QLatin1String("chosen") ? chosen : desktop);
    }
    // Answering with no folder cancels the panel, so the choice can finish and the probe confirm
    // it ended.
    panels.answer(std::nullopt);
    ASSERT_TRUE(probe.finish());
}

// Each case is named by its id, and both chosen rows expect the chosen folder whether or not the
// desktop folder exists.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChooseMusicFolderStartTest,
    testing::Values(ChooseMusicFolderStartCase{"desktopFolder", false, true, "desktop"},
                    ChooseMusicFolderStartCase{"noDesktopFolderOnDisk", false, false, ""},
                    ChooseMusicFolderStartCase{"chosenFolderFirst", true, true, "chosen"},
                    ChooseMusicFolderStartCase{"chosenFolderWithoutDesktopFolder", true, false, "chosen"}),
    [](const testing::TestParamInfo<ChooseMusicFolderStartCase>& info) { return std::string(info.param.id); });

} // namespace
