// The Library tab over SettingsFixture's real folder settings model, source and fallback
// controllers: the source picker and its labels, the summary row, the folder rows and chooser,
// the index rows through indexing, and the error line.
#include "SettingsTesting.h"

#include "Widgets/ProgressView.h"
#include "Settings/LibrarySettingsView.h"
#include "Settings/PathLabel.h"
#include "Settings/SettingsView.h"

#include "FolderBackendKit/FolderBackend.h"
#include "FolderBackendKit/FolderSettingsModel.h"
#include "FolderBackendKitTestSupport/MusicFolderTree.h"
#include "LibraryBrowser/LibraryFallbackController.h"
#include "LibraryBrowser/LibrarySourceController.h"
#include "MusicAssistantKit/Discovery/MusicAssistantSelectionController.h"
#include "TavlenTestSupport/DesktopMusicFolder.h"
#include "TavlenTestSupport/SettingsFixture.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextDocument>

using namespace Tavlen;
using SettingsTesting::SettingsHost;

namespace {

// Each test builds the view through open(), or by hand, after it has seeded defaults or chosen a
// folder, and then checks widgets by object name through the host.
class LibrarySettingsViewTest : public testing::Test {
protected:
    // Teardown runs in a fixed order. The host goes first, taking the view with it. Next the track
    // loader is released, so any load a test left held can run. Then the settings model's pending
    // work is awaited and the event loop settled, all before the fixture members are destroyed.
    ~LibrarySettingsViewTest() override
    {
        host.reset();
        // This releases a load a test may have left held, before the wait on the model's pending
        // work below.
        fixture.trackLoader.release();
        TestSupport::runTask(fixture.folderSettings->waitForPending());
        SettingsHost::settle();
    }
    void open()
    {
        // The selection controller goes in by pointer (one test passes nullptr), and the other
        // collaborators go in by reference.
        view = new LibrarySettingsView(*fixture.folderSettings, *fixture.sources, *fixture.fallback,
                                       fixture.selection.get(), *fixture.panels, fixture.defaults);
        // As wide as the Settings window makes it: narrower, wrapped lines squeeze the rows.
        view->setFixedWidth(SettingsView::contentWidth);
        // From here on the view lives inside the host's window, and every lookup below goes
        // through the host.
        host = std::make_unique<SettingsHost>(view);
    }
    void finish()
    {
        // Call this after each action that starts folder-model work: it runs the model's pending
        // task to completion, then settles the event loop so the view has handled what that work
        // emitted before the checks run.
        TestSupport::runTask(fixture.folderSettings->waitForPending());
        SettingsHost::settle();
    }
    // Index 0 is the Music Assistant source and 1 the local folder, as their labels in the tests
    // show. The order is that of findChildren under the "library.source" widget.
    QRadioButton* radio(int index) const { return host->find<QWidget>("library.source")->findChildren<QRadioButton*>().at(index); }
    // Where a user clicks: on the indicator (a radio button takes clicks on its indicator and
    // label only, not on the rest of its row).
    void clickRadio(int index) const
    {
        QRadioButton* button = radio(index);
        QStyleOptionButton option;
        option.initFrom(button);
        // The indicator rect comes from the button's own style, so the click lands on it whatever
        // style the tests run under.
        const QRect indicator = button->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, button);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, indicator.center());
    }
    // text() reads a QLabel and enabled() reads any widget, each found by object name in the
    // hosted window.
    QString text(const char* name) const { return host->find<QLabel>(QString::fromUtf8(name))->text(); }
    bool enabled(const char* name) const { return host->find<QWidget>(QString::fromUtf8(name))->isEnabled(); }

    // Declared before view and host, so it is destroyed after them. The destructor also resets the
    // host explicitly before it touches the fixture.
    TavlenTestSupport::SettingsFixture fixture;
    // Created with new and never deleted in this file; it is reached only while the host holding
    // it exists.
    LibrarySettingsView* view = nullptr;
    std::unique_ptr<SettingsHost> host;
};

} // namespace

TEST_F(LibrarySettingsViewTest, NoFolderChosen)
{
    // With no folder stored, the folder row shows its placeholder. Clear and Re-index are off
    // while Choose stays on, both sources say "(not set up)", and the first source is checked.
    open();
    EXPECT_EQ(host->find<PathLabel>("library.folder")->path(), QStringLiteral("No folder chosen"));
    EXPECT_FALSE(enabled("library.clear"));
    EXPECT_FALSE(enabled("library.reindex"));
    EXPECT_TRUE(enabled("library.choose"));
    EXPECT_EQ(radio(0)->text(), QStringLiteral("Music Assistant (not set up)"));
    EXPECT_EQ(radio(1)->text(), QStringLiteral("Local Folder (not set up)"));
    EXPECT_TRUE(radio(0)->isChecked());
    EXPECT_FALSE(host->shows("library.sourceStatus")); // preferred is active
    EXPECT_FALSE(host->shows("libraryErrorLine"));
    EXPECT_EQ(host->find<QWidget>("library.source")->accessibleName(), QStringLiteral("Library source"));
}

TEST_F(LibrarySettingsViewTest, AFolderStoredElsewhereDropsNotSetUp)
{
    open();
    // Writing the folder key straight into defaults after the view is open is enough to relabel
    // the folder radio: the label follows the stored settings, not only edits made in this view.
    fixture.defaults.set(FolderBackendKit::FolderBackend::folderDefaultsKey(), fixture.folder("Music"));
    SettingsHost::settle();
    EXPECT_EQ(radio(1)->text(), QStringLiteral("Local Folder"));
    // Storing a server through the fixture likewise drops "(not set up)" from the first radio.
    fixture.storeServers({TavlenTestSupport::SettingsFixture::server("Den", "http://den.local:8095", "den-id")});
    SettingsHost::settle();
    EXPECT_EQ(radio(0)->text(), QStringLiteral("Music Assistant"));
}

TEST_F(LibrarySettingsViewTest, ARadioClickOnlyAsksTheFallbackAndTheCheckFollowsPreferred)
{
    // Clicking the folder radio changes the preferred source exactly once. After that the check
    // follows whatever the fallback controller reports, including a change made outside the view.
    open();
    int preferredChanges = 0;
    QObject::connect(fixture.sources.get(), &LibraryBrowser::LibrarySourceController::preferredIDChanged,
                     [&] { ++preferredChanges; });
    // Radio 1 is the folder source, whose id becomes "folder".
    clickRadio(1);
    SettingsHost::settle();
    EXPECT_EQ(preferredChanges, 1);
    EXPECT_EQ(fixture.sources->preferredID(), QStringLiteral("folder"));
    EXPECT_TRUE(radio(1)->isChecked());
    // A change made elsewhere moves the check.
    fixture.fallback->userSelected(QStringLiteral("musicAssistant"));
    SettingsHost::settle();
    EXPECT_TRUE(radio(0)->isChecked());
    EXPECT_FALSE(radio(1)->isChecked());
}

TEST_F(LibrarySettingsViewTest, NotSetUpPreferredShowsTheSummaryWithRetry)
{
    // A folder is stored before open(), so the folder source can be active while the preferred
    // server source, not set up, is not. That mismatch is what shows the summary and its Retry.
    fixture.defaults.set(FolderBackendKit::FolderBackend::folderDefaultsKey(), fixture.folder("Music"));
    open();
    // start() lets the fallback pick an active source. The assert below guards that active and
    // preferred really differ; otherwise the rest of the test proves nothing.
    fixture.fallback->start();
    SettingsHost::settle();
    ASSERT_NE(fixture.fallback->status().activeID, fixture.fallback->status().preferredID);
    EXPECT_TRUE(host->shows("library.sourceStatus"));
    EXPECT_EQ(text("library.sourceStatus"), QStringLiteral("Using Local Folder: Music Assistant isn't set up."));
    EXPECT_TRUE(host->shows("library.sourceRetry"));
    // Music Assistant preferred: the selection's status text ("Finding a server…" while it decides).
    const std::optional<QString> reason = fixture.selection->statusText();
    // Whether the reason line shows is tied to whether the selection has any status text, so the
    // check holds whatever that text is at the moment.
    EXPECT_EQ(host->shows("library.maReason"), reason.has_value());

    // Folder preferred: never a reason line.
    clickRadio(1);
    SettingsHost::settle();
    EXPECT_FALSE(host->shows("library.maReason"));
    // On failure, the streamed message prints the summary text and both source ids.
    EXPECT_FALSE(host->shows("library.sourceStatus"))
        << text("library.sourceStatus").toStdString() << " active " << fixture.fallback->status().activeID.toStdString()
        << " preferred " << fixture.fallback->status().preferredID.toStdString();
}

TEST_F(LibrarySettingsViewTest, ChooseSendsOneRequestAndHandsThePathOn)
{
    // No desktop music folder on disk: the first panel opens where the panel likes.
    const TavlenTestSupport::DesktopMusicFolder noDesktopMusic(fixture.folder("Home") + QStringLiteral("/Music"));
    // With no folder stored and no desktop music folder, the first request suggests no start
    // folder.
    open();
    QTest::mouseClick(host->find<QPushButton>("library.choose"), Qt::LeftButton);
    SettingsHost::settle();
    // Exactly one panel request for the one click.
    ASSERT_EQ(fixture.panels->openRequests.size(), 1);
    const PanelRequest& request = fixture.panels->openRequests.first();
    EXPECT_EQ(request.message, QStringLiteral("Choose your music folder"));
    EXPECT_EQ(request.prompt, QStringLiteral("Choose"));
    EXPECT_TRUE(request.choosesFolders);
    EXPECT_FALSE(request.choosesFiles);
    EXPECT_FALSE(request.allowsMultiple);
    EXPECT_TRUE(request.applicationModal);
    EXPECT_FALSE(request.startFolder);
    fixture.panels->answer(std::nullopt); // cancelled: nothing changes
    finish();
    EXPECT_FALSE(fixture.folderSettings->hasFolder());

    const QString music = fixture.folder("Music");
    QTest::mouseClick(host->find<QPushButton>("library.choose"), Qt::LeftButton);
    SettingsHost::settle();
    // The panel answers with a single path, which the view hands to the settings model.
    fixture.panels->answer(QStringList{music});
    finish();
    EXPECT_EQ(fixture.folderSettings->folderURL(), music);
    EXPECT_EQ(host->find<PathLabel>("library.folder")->path(), music);
    EXPECT_TRUE(enabled("library.clear"));

    // The third request counts the cancelled one and the answered one. Its start folder is now the
    // stored folder.
    QTest::mouseClick(host->find<QPushButton>("library.choose"), Qt::LeftButton);
    SettingsHost::settle();
    ASSERT_EQ(fixture.panels->openRequests.size(), 3);
    EXPECT_EQ(fixture.panels->openRequests.last().startFolder, music);
    // Answered like the others, so no panel request stays open when the test ends.
    fixture.panels->answer(std::nullopt);
    finish();
}

TEST_F(LibrarySettingsViewTest, IndexingThenReadyThenAnErrorLine)
{
    const QString music = fixture.folder("Music");
    // One audio file, so the index has something to read.
    ASSERT_TRUE(FolderBackendKitTestSupport::MusicFolderTree::build(music, {"A/Album/a.mp3"}));
    // The settings model reads the stored folder when it is made: the folder is chosen through it.
    fixture.trackLoader.hold();
    fixture.folderSettings->choose(music);
    open();
    // This waits until one load is really in flight, so the status below is read during indexing
    // and not before it started.
    ASSERT_TRUE(fixture.trackLoader.waitUntilInFlight(1));
    SettingsHost::settle();
    EXPECT_EQ(text("library.status"), QStringLiteral("Indexing\u2026"));
    EXPECT_TRUE(host->shows("libraryIndexingIndicator"));
    // Re-index is off while indexing runs, but Clear stays on.
    EXPECT_FALSE(enabled("library.reindex"));
    EXPECT_TRUE(enabled("library.clear"));

    fixture.trackLoader.release();
    finish();
    // finish() covers the settings model; the backend's own indexing task is awaited separately
    // before the ready state is checked.
    TestSupport::runTask(fixture.folderBackend->waitForIndexing({}));
    SettingsHost::settle();
    EXPECT_FALSE(host->shows("libraryIndexingIndicator"));
    EXPECT_TRUE(enabled("library.reindex"));
    // Once ready, the status label mirrors the model's status text rather than a fixed string.
    EXPECT_EQ(text("library.status"), fixture.folderSettings->statusText());

    // A failed re-index: the backend is disconnected underneath.
    TestSupport::runTask(fixture.folderBackend->disconnect({}));
    // The click starts a re-index against the disconnected backend. finish() lets it fail, so the
    // model records an error message.
    QTest::mouseClick(host->find<QPushButton>("library.reindex"), Qt::LeftButton);
    finish();
    ASSERT_TRUE(fixture.folderSettings->errorMessage());
    EXPECT_TRUE(host->shows("libraryErrorLine"));
    // The error line shows the model's message verbatim.
    EXPECT_EQ(text("libraryErrorLine"), *fixture.folderSettings->errorMessage());
    // The folder holds an index: clearing asks first.
    QTest::mouseClick(host->find<QPushButton>("library.clear"), Qt::LeftButton);
    // clearConfirmation() returns the open question box, or null when none is shown.
    ASSERT_NE(view->clearConfirmation(), nullptr);
    QTest::mouseClick(view->clearConfirmation()->findChild<QPushButton*>(QStringLiteral("library.clear.confirm")),
                      Qt::LeftButton);
    finish();
    // Confirming the clear also takes the error line away.
    EXPECT_FALSE(host->shows("libraryErrorLine"));
}

// "Clear" asks first when the folder holds an index (its cache file): "Cancel" and Esc change
// nothing, "Clear" forgets it; a folder whose first index is still running clears at once.
TEST_F(LibrarySettingsViewTest, ClearingAFolderThatHoldsAnIndexAsksFirst)
{
    const QString music = fixture.folder("Music");
    ASSERT_TRUE(FolderBackendKitTestSupport::MusicFolderTree::build(music, {"A/Album/a.mp3"}));
    fixture.folderSettings->choose(music);
    open();
    finish();
    // The first index runs to completion so holdsIndex() is true, which is what makes Clear ask.
    TestSupport::runTask(fixture.folderBackend->waitForIndexing({}));
    SettingsHost::settle();
    ASSERT_TRUE(fixture.folderSettings->holdsIndex());

    // answer() clicks Clear, checks that the box is visible with its question, lets respond act on
    // it, then settles. It returns true only when the box is gone afterwards, and false outright
    // if Clear asked nothing.
    const auto answer = [this](const std::function<void(QMessageBox&)>& respond) {
        QTest::mouseClick(host->find<QPushButton>("library.clear"), Qt::LeftButton);
        QMessageBox* box = view->clearConfirmation();
        if (!box)
            return false;
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->text(), QStringLiteral("Clear the music folder?"));
        respond(*box);
        finish();
        return view->clearConfirmation() == nullptr;
    };
    // Pairs a SCOPED_TRACE label with one way of dismissing the box.
    struct Row {
        const char* id;
        std::function<void(QMessageBox&)> respond;
    };
    const Row keeping[] = {
        {"Cancel", [](QMessageBox& box) {
             QTest::mouseClick(box.findChild<QPushButton*>(QStringLiteral("library.clear.cancel")), Qt::LeftButton);
         }},
        {"Esc", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }},
    };
    // Each way of keeping must leave the model, the stored defaults key and the folder label on
    // the same folder, with the index still held.
    for (const Row& row : keeping) {
        SCOPED_TRACE(row.id);
        ASSERT_TRUE(answer(row.respond));
        EXPECT_EQ(fixture.folderSettings->folderURL(), music);
        EXPECT_TRUE(fixture.folderSettings->holdsIndex());
        EXPECT_EQ(fixture.defaults.value(FolderBackendKit::FolderBackend::folderDefaultsKey()).toString(), music);
        EXPECT_EQ(host->find<PathLabel>("library.folder")->path(), music);
    }
    // Confirming empties the model, removes the defaults key and puts the placeholder back in the
    // label.
    ASSERT_TRUE(answer([](QMessageBox& box) {
        EXPECT_TRUE(box.informativeText().contains(QStringLiteral("deletes its index")));
        QTest::mouseClick(box.findChild<QPushButton*>(QStringLiteral("library.clear.confirm")), Qt::LeftButton);
    }));
    EXPECT_FALSE(fixture.folderSettings->hasFolder());
    EXPECT_FALSE(fixture.defaults.contains(FolderBackendKit::FolderBackend::folderDefaultsKey()));
    EXPECT_EQ(host->find<PathLabel>("library.folder")->path(), QStringLiteral("No folder chosen"));

    // A first index still running: nothing to lose, no question.
    fixture.trackLoader.hold();
    fixture.folderSettings->choose(music);
    ASSERT_TRUE(fixture.trackLoader.waitUntilInFlight(1));
    SettingsHost::settle();
    // While the first index is held in flight there is no index yet, so Clear acts at once and
    // clearConfirmation() stays null.
    ASSERT_FALSE(fixture.folderSettings->holdsIndex());
    QTest::mouseClick(host->find<QPushButton>("library.clear"), Qt::LeftButton);
    EXPECT_EQ(view->clearConfirmation(), nullptr);
    EXPECT_FALSE(fixture.folderSettings->hasFolder());
    // Release and settle so the dropped load can finish before teardown.
    fixture.trackLoader.release();
    finish();
}

TEST_F(LibrarySettingsViewTest, ALongPathStaysOnOneLineAndCopiesWhole)
{
    QString path = fixture.folder("Music");
    // Appends "/deeper folder" until the path is at least 400 characters, far more than the label
    // can show, so it has to be elided.
    while (path.size() < 400)
        path += QStringLiteral("/deeper folder");
    fixture.defaults.set(FolderBackendKit::FolderBackend::folderDefaultsKey(), path);
    // This test makes a model of its own. The settings model reads the stored folder when it is
    // made, so the fixture's model, made earlier, would not pick up this path. The view is also
    // built without a selection controller.
    auto* model = new FolderBackendKit::FolderSettingsModel(fixture.folderBackend, fixture.defaults, fixture.folder("c"));
    view = new LibrarySettingsView(*model, *fixture.sources, *fixture.fallback, nullptr, *fixture.panels,
                                   fixture.defaults);
    host = std::make_unique<SettingsHost>(view);
    auto* label = host->find<PathLabel>("library.folder");
    EXPECT_EQ(label->path(), path);
    // The tooltip carries the full path, converted to rich text.
    EXPECT_EQ(label->toolTip(), Qt::convertFromPlainText(path, Qt::WhiteSpaceNormal));
    // The visible text is shorter than the path, holds an ellipsis character, has no line break
    // and fits within the label's contents width.
    EXPECT_LT(label->text().size(), path.size());
    EXPECT_TRUE(label->text().contains(QChar(0x2026)));
    EXPECT_FALSE(label->text().contains(QLatin1Char('\n')));
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
    label->setFocus();
    // Ctrl+C on the focused label copies the whole path, not the elided text.
    QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), path);
    // The model is owned by this test. The view goes first, then the model's pending work is
    // awaited, and only then is the model deleted.
    host.reset();
    TestSupport::runTask(model->waitForPending());
    delete model;
    SettingsHost::settle();
}
