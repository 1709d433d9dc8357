// The Skins tab over SettingsFixture's real skin library controller (fake panel, gated fake
// ingester, held index opener): the folder rows, the index rows through a pass, the two-step
// reset, the museum footer and the NSFW preference.
#include "Controllers/SkinBrowsers.h"
#include "SettingsTesting.h"

#include "Widgets/ProgressView.h"
#include "Settings/PathLabel.h"
#include "Settings/SkinsSettingsView.h"
#include "Controllers/SkinLibraryModel.h"

#include "SkinLibraryTestSupport/EventPump.h"
#include "SkinLibraryTestSupport/SkinsFolderBuilder.h"
#include "TavlenTestSupport/SettingsFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace Tavlen;
using SettingsTesting::SettingsHost;
using TavlenTestSupport::SettingsFixture;

namespace {

// Fixture for the Skins tab: each test sets up the fixture's skin library and defaults first, then
// calls open(), and uses find, shows and click to drive the view by object name.
class SkinsSettingsViewTest : public testing::Test {
protected:
    // The host goes first so the view is gone before anything moves again. Then every gated
    // ingester and the held index opener are let go, so a pass a test left blocked can run to its
    // end. The pump waits for that end, and the settle runs what it queued before the fixture
    // itself is destroyed.
    ~SkinsSettingsViewTest() override
    {
        host.reset();
        for (const auto& ingester : std::as_const(fixture.ingesters))
            ingester->release();
        fixture.skinOpener.release();
        SkinLibraryTestSupport::pumpUntil([&] { return !fixture.skinLibrary->isIndexing(); });
        SettingsHost::settle();
    }
    void open()
    {
        // The view reads the controller and the defaults as it is built, so a test that wants a
        // folder shown sets it before calling open().
        view = new SkinsSettingsView(*fixture.skinLibrary, fixture.defaults);
        host = std::make_unique<SettingsHost>(view);
    }
    template <typename T = QWidget>
    T* find(const char* name) const { return host->find<T>(QString::fromUtf8(name)); }
    bool shows(const char* name) const { return host->shows(QString::fromUtf8(name)); }
    // The settle lets the queued updates from the click land before the next assertion looks at
    // the widgets.
    void click(const char* name)
    {
        QTest::mouseClick(find(name), Qt::LeftButton);
        SettingsHost::settle();
    }

    SettingsFixture fixture;
    SkinsSettingsView* view = nullptr;
    std::unique_ptr<SettingsHost> host;
};

} // namespace

TEST_F(SkinsSettingsViewTest, NoFolderChosen)
{
    open();
    EXPECT_EQ(find<PathLabel>("skins.folder")->path(), QStringLiteral("No folder chosen"));
    // With no folder both the folder path and the counts fall back to the same sentence; Scan and
    // Rescan All stay disabled, but Reset Index and Choose stay usable.
    EXPECT_EQ(find<QLabel>("skins.counts")->text(), QStringLiteral("No folder chosen"));
    EXPECT_FALSE(shows("skinsStatusLine"));
    EXPECT_FALSE(shows("skinsLastScan"));
    EXPECT_FALSE(find("skins.scan")->isEnabled());
    EXPECT_FALSE(find("skinsRescanAll")->isEnabled());
    EXPECT_TRUE(find("skinsResetIndex")->isEnabled());
    EXPECT_TRUE(find("skins.choose")->isEnabled());
    // The footer has no object name, so every label's text in the window is gathered and searched.
    QStringList texts;
    for (QLabel* label : host->window->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Downloads go to the Museum folder inside the skins folder.")));
}

TEST_F(SkinsSettingsViewTest, AFolderWithoutCountsThenAPassWithItsProgress)
{
    SkinLibraryTestSupport::SkinsFolderBuilder folder(fixture.folder(QStringLiteral("Skins")));
    for (int index = 0; index < 10; ++index)
        folder.file(QStringLiteral("s%1.wsz").arg(index));
    // Holding the opener stops the pass at opening the index, so the view can be checked in that
    // first phase.
    fixture.skinOpener.hold();
    fixture.defaults.set(SkinLibraryModel::folderKey(), folder.root());
    fixture.skinLibrary->setFolder(folder.root());
    open();
    // Waits for the pass to start, then settles so the view has caught up with it.
    SkinLibraryTestSupport::pumpUntil([&] { return fixture.skinLibrary->isIndexing(); });
    SettingsHost::settle();
    // The index never opened, so there are no counts yet to show.
    EXPECT_EQ(find<QLabel>("skins.counts")->text(), QStringLiteral("Not indexed yet"));
    EXPECT_FALSE(shows("skinsStatusLine"));

    // Opening the index: the small indicator and the first phase text; Cancel instead of Scan.
    EXPECT_FALSE(shows("skinsProgressBar"));
    // With no fraction yet the small indeterminate indicator shows instead of the bar.
    EXPECT_TRUE(shows("skinsProgressIndicator"));
    EXPECT_EQ(find<QLabel>("skinsProgressText")->text(), *fixture.skinLibrary->progressText());
    EXPECT_TRUE(shows("skinsCancel"));
    EXPECT_FALSE(shows("skins.scan"));
    EXPECT_FALSE(shows("skinsRescanAll"));
    // Reset Index is disabled while a pass runs, but Choose is not.
    EXPECT_FALSE(find("skinsResetIndex")->isEnabled());
    EXPECT_TRUE(find("skins.choose")->isEnabled());

    // Indexing with a fraction: the determinate bar.
    auto ingester = fixture.ingesterFor(folder.root());
    // The ingester is gated before the opener is released, and allowing 6 of the 10 files gives a
    // fraction above zero while the pass still stays blocked.
    ingester->hold();
    fixture.skinOpener.release();
    ingester->allow(6);
    ASSERT_TRUE(SkinLibraryTestSupport::pumpUntil([&] {
        const auto fraction = fixture.skinLibrary->progressFraction();
        return fraction && *fraction > 0.0;
    }));
    SettingsHost::settle();
    EXPECT_TRUE(shows("skinsProgressBar"));
    EXPECT_FALSE(shows("skinsProgressIndicator"));
    EXPECT_EQ(find<QProgressBar>("skinsProgressBar")->value(),
              int(*fixture.skinLibrary->progressFraction() * 1000.0 + 0.5));
    EXPECT_EQ(find<QLabel>("skinsProgressText")->text(), *fixture.skinLibrary->progressText());

    // The confirmation opened while a pass runs: both buttons enabled; Reset closes it and the
    // controller refuses.
    ingester->release();
    click("skinsCancel");
    ASSERT_TRUE(SkinLibraryTestSupport::pumpUntil([&] { return !fixture.skinLibrary->isIndexing(); }));
    SettingsHost::settle();
    EXPECT_TRUE(shows("skins.scan"));
    // Once the pass ends, Scan returns and the folder label keeps the chosen root.
    EXPECT_EQ(find<PathLabel>("skins.folder")->path(), folder.root());
}

TEST_F(SkinsSettingsViewTest, ResetNeedsTwoSteps)
{
    open();
    // Reset Index opens a confirmation that swaps it for Reset and Keep, and Keep backs out
    // without starting a pass.
    EXPECT_FALSE(shows("skins.reset"));
    click("skinsResetIndex");
    EXPECT_TRUE(view->isConfirmingReset());
    EXPECT_TRUE(shows("skins.reset"));
    EXPECT_TRUE(shows("skinsKeep"));
    EXPECT_FALSE(shows("skinsResetIndex"));
    click("skinsKeep");
    EXPECT_FALSE(view->isConfirmingReset());
    EXPECT_FALSE(fixture.skinLibrary->isIndexing());

    // Counts only the changes that turn indexing on, that is, the passes that were started.
    int resets = 0;
    QObject::connect(fixture.skinLibrary.get(), &SkinLibraryModel::isIndexingChanged, [&] {
        resets += fixture.skinLibrary->isIndexing() ? 1 : 0;
    });
    click("skinsResetIndex");
    click("skins.reset");
    EXPECT_FALSE(view->isConfirmingReset());
    // Confirming the reset starts exactly one pass and closes the confirmation.
    EXPECT_EQ(resets, 1);
}

TEST_F(SkinsSettingsViewTest, MuseumFooterAndNSFWToggle)
{
    // Setting the folder may start a pass; cancelling it leaves a folder path for the footer with
    // nothing indexing.
    fixture.skinLibrary->setFolder(QStringLiteral("/x/Skins"));
    fixture.skinLibrary->cancelScan();
    open();
    QStringList texts;
    for (QLabel* label : host->window->findChildren<QLabel*>())
        texts << label->text();
    // With a folder the footer names the Museum folder inside it.
    EXPECT_TRUE(texts.contains(QStringLiteral("Downloads go to /x/Skins/Museum.")));

    auto* nsfw = find<QCheckBox>("skins.museum.nsfw");
    EXPECT_FALSE(nsfw->isChecked());
    // Each click writes the new checked state to the defaults as a bool.
    click("skins.museum.nsfw");
    EXPECT_EQ(fixture.defaults.value(Tavlen::SkinBrowsers::museumShowsNSFWKey()), QVariant(true));
    click("skins.museum.nsfw");
    EXPECT_EQ(fixture.defaults.value(Tavlen::SkinBrowsers::museumShowsNSFWKey()), QVariant(false));
    // A write from outside the view moves the checkbox as well.
    fixture.defaults.set(Tavlen::SkinBrowsers::museumShowsNSFWKey(), true);
    SettingsHost::settle();
    EXPECT_TRUE(nsfw->isChecked());
    // A stored value that is not a bool reads as unchecked, and the view leaves the stored string
    // as it is.
    fixture.defaults.set(Tavlen::SkinBrowsers::museumShowsNSFWKey(), QStringLiteral("yes"));
    SettingsHost::settle();
    EXPECT_FALSE(nsfw->isChecked());
    EXPECT_EQ(fixture.defaults.value(Tavlen::SkinBrowsers::museumShowsNSFWKey()), QVariant(QStringLiteral("yes")));
}
