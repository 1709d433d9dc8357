// The Skins window's root: size and title, the stored source, the pending source request, which
// body is on screen and when the models hear of it, the trash alert over both sources, and the
// library body's content, toolbar and status bar.
#include "SkinsWindowRig.h"

#include "Widgets/PlaceholderView.h"
#include "Widgets/ProgressView.h"
#include "SkinsWindow/MuseumGridView.h"
#include "SkinsWindow/MuseumModeView.h"
#include "SkinsWindow/MuseumStatusView.h"
#include "SkinBrowser/SkinBrowserFormat.h"
#include "SkinsWindow/SkinBrowserStatusView.h"
#include "SkinsWindow/SkinGridView.h"
#include "SkinBrowser/SkinIndexStoreReader.h"
#include "SkinsWindow/SkinLibraryBody.h"
#include "SkinsWindow/SkinsSourcePicker.h"
#include "SkinBrowserTestSupport/FakeSkinIndexReading.h"
#include "SkinMuseum/MuseumDownloadResult.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QThreadPool>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

using SkinBrowser::SkinBrowserPhase;
using Tavlen::SkinsSource;

namespace {

QString skinsWindowLabel(const QWidget& root, const char* name)
{
    // findChild searches the whole tree under root, not just direct children.
    const auto* label = root.findChild<QLabel*>(QString::fromLatin1(name));
    // Visibility is checked against the label's own parent, so a label the view has hidden reads
    // as empty, the same as a missing one, whether or not the window itself is shown.
    return label && label->isVisibleTo(label->parentWidget()) ? label->text() : QString();
}

// Presses Tab in the window until `target` has the focus, at most twelve times; answers the
// widgets the focus passed on the way, by object name (or class name without one).
QStringList skinsWindowTabTo(SkinsWindowRig& rig, const QWidget& target)
{
    QStringList passed;
    // The loop stops as soon as the target has the focus, so the target itself is never in the
    // answer; a step with no focus widget records nothing.
    for (int i = 0; i < 12 && QApplication::focusWidget() != &target; ++i) {
        if (QWidget* focused = QApplication::focusWidget())
            passed << (focused->objectName().isEmpty() ? QString::fromLatin1(focused->metaObject()->className())
                                                      : focused->objectName());
        // The key goes to the window handle, as a real key press does, so Qt routes it to
        // whichever widget has the focus.
        QTest::keyClick(rig.host->windowHandle(), Qt::Key_Tab);
    }
    return passed;
}

} // namespace

// The keys of both grids, pressed in the window as a person does: Tab reaches the grid after the
// toolbar's fields, the arrows move the current cell, Return, Enter and Space do what a click on
// it does, the Menu key opens its menu.
TEST(SkinsWindow, KeysReachTheGridAndApplyTheFocusedCell)
{
    // Each case runs on a fresh rig, so nothing applied or stored carries over between them.
    struct Case {
        const char* id;
        SkinsSource source;
        QList<Qt::Key> keys;
        int appliedRow;  // -1: nothing applied
        // Whether the grid's context menu should be open once the keys are pressed.
        bool menu;
    };
    const QList<Case> cases{
        {"library: Return on the first cell", SkinsSource::library, {Qt::Key_Return}, 0, false},
        {"library: Space after Right", SkinsSource::library, {Qt::Key_Right, Qt::Key_Space}, 1, false},
        {"library: Enter after Right, Left", SkinsSource::library, {Qt::Key_Right, Qt::Key_Left, Qt::Key_Enter}, 0, false},
        {"library: the Menu key", SkinsSource::library, {Qt::Key_Right, Qt::Key_Menu}, -1, true},
        {"museum: Return on the second cell", SkinsSource::museum, {Qt::Key_Right, Qt::Key_Return}, 1, false},
        {"museum: Space on the first cell", SkinsSource::museum, {Qt::Key_Space}, 0, false},
    };
    for (const Case& c : cases) {
        // The source is stored under "skins.source" before the rig builds its models, so the
        // window opens on that source.
        SkinsWindowRig rig({{QStringLiteral("skins.source"), Tavlen::rawValue(c.source)}});
        QStringList skins;
        if (c.source == SkinsSource::library) {
            // Two records and two files on disk: applying row i is expected to load skins[i].
            rig.fixture.skinReader->setRecords({SkinBrowserTestSupport::FakeSkinIndexReading::record(1, QStringLiteral("Alpha")),
                                                SkinBrowserTestSupport::FakeSkinIndexReading::record(2, QStringLiteral("Beta"))});
            skins << rig.writeSkin(QStringLiteral("Alpha.wsz")) << rig.writeSkin(QStringLiteral("Beta.wsz"));
        } else {
            // Museum skins 1 and 2, each reported by the fake downloader as added at
            // Museum/Skin_n.wsz in the skins folder; that path is what lastSkin should show once
            // the cell is applied.
            rig.fillMuseum(2);
            for (int number : {1, 2}) {
                skins << rig.skinsFolder() + QStringLiteral("/Museum/Skin_%1.wsz").arg(number);
                rig.fixture.museumDownloader->setResult(rig.museumMD5(number),
                                                        SkinMuseum::MuseumDownloadResult::added(skins.last()));
            }
        }
        Tavlen::SkinBrowserWindowView& view = rig.open();
        // Making the host the active window lets the key clicks below reach its focus widget.
        QApplication::setActiveWindow(rig.host.get());
        Tavlen::SkinsGrid* grid = nullptr;
        if (c.source == SkinsSource::library) {
            grid = &view.libraryBody().grid();
            // The body first shows its status or empty view; the keys need the grid itself on
            // screen.
            ASSERT_TRUE(rig.spin([&] { return view.libraryBody().content() == grid; })) << c.id;
        } else {
            ASSERT_NE(view.museumView(), nullptr) << c.id;
            grid = &view.museumView()->statusView().grid();
            ASSERT_TRUE(rig.spin([&] { return view.museumView()->statusView().content() == grid; })) << c.id;
        }
        // The list only has a visible range once it is laid out with rows, and Tab and the arrows
        // need cells to act on.
        ASSERT_TRUE(rig.spin([&] { return grid->list().visibleRange().has_value(); })) << c.id;
        // Any indexing pass and any queued work are let run to their end before a key is pressed.
        if (Tavlen::SkinLibraryModel* library = rig.fixture.skinLibrary.get()) {
            ASSERT_TRUE(rig.spin([library] { return !library->isIndexing(); })) << c.id;
        }
        SkinsWindowRig::settle();

        // The widgets passed are kept only for the failure message, to show where the focus went
        // instead.
        const QStringList passed = skinsWindowTabTo(rig, grid->list());
        ASSERT_EQ(QApplication::focusWidget(), &grid->list()) << c.id << ": passed " << passed.join(", ").toStdString();
        for (Qt::Key key : c.keys)
            QTest::keyClick(rig.host->windowHandle(), key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        TestSupport::runPending();
        if (c.appliedRow >= 0) {
            const QString expected = skins.at(c.appliedRow);
            EXPECT_TRUE(rig.spin([&] { return rig.lastSkin() == expected; }))
                << c.id << ": applied " << rig.lastSkin().toStdString();
        } else {
            // Waiting for the thread pool and the queued work lets any load that was started
            // finish, so an empty lastSkin means nothing was applied, not that it was still on its
            // way.
            QThreadPool::globalInstance()->waitForDone();
            TestSupport::runPending();
            EXPECT_EQ(rig.lastSkin(), QString()) << c.id;
        }
        // A grid that is not a SkinGridView is taken for the museum's MuseumGridView, the only
        // other kind these cases build.
        auto* library = qobject_cast<Tavlen::SkinGridView*>(grid);
        QMenu* menu = library ? library->contextMenu() : static_cast<Tavlen::MuseumGridView*>(grid)->contextMenu();
        EXPECT_EQ(menu != nullptr, c.menu) << c.id;
        // The menu is closed so it does not stay open past this case.
        if (menu)
            menu->close();
    }
}

TEST(SkinsWindow, KeepsItsSizeTitleAndStoredSource)
{
    SkinsWindowRig rig;
    Tavlen::SkinBrowserWindowView& view = rig.open();
    // Shrinking the host to 300 × 200 must not bring the central widget below the view's 640-wide
    // minimum.
    EXPECT_EQ(view.minimumSize(), QSize(640, 400));
    rig.host->resize(300, 200);
    EXPECT_GE(rig.host->centralWidget()->width(), 640);
    EXPECT_EQ(rig.host->windowTitle(), QStringLiteral("Skins"));
    EXPECT_EQ(view.source(), SkinsSource::library);
    // The museum model is made only when the museum is first shown, not with the window.
    EXPECT_FALSE(rig.fixture.skinBrowsers->museumBrowserCreated()) << "no museum model before the museum is shown";

    // Clicking the museum button on the library body's picker both switches the source and stores
    // "museum" under "skins.source".
    view.libraryBody().findChild<Tavlen::SkinsSourcePicker*>(QStringLiteral("skins.source"))
        ->button(SkinsSource::museum)
        ->click();
    EXPECT_EQ(view.source(), SkinsSource::museum);
    EXPECT_EQ(rig.fixture.defaults.stringValue(QStringLiteral("skins.source")).valueOr(QString()),
              QStringLiteral("museum"));
    // The museum body exists only once the museum has been shown.
    ASSERT_NE(view.museumView(), nullptr);
    // Both toolbars carry a picker "Source" with "Library", "Museum", showing the one source.
    for (QWidget* body : {static_cast<QWidget*>(&view.libraryBody()), static_cast<QWidget*>(view.museumView())}) {
        auto* picker = body->findChild<Tavlen::SkinsSourcePicker*>(QStringLiteral("skins.source"));
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->accessibleName(), QStringLiteral("Source"));
        EXPECT_EQ(picker->button(SkinsSource::library)->text(), QStringLiteral("Library"));
        EXPECT_EQ(picker->button(SkinsSource::museum)->text(), QStringLiteral("Museum"));
        EXPECT_TRUE(picker->button(SkinsSource::museum)->isChecked());
    }

    // The window reopens on what was stored.
    SkinsWindowRig reopened({{QStringLiteral("skins.source"), QStringLiteral("museum")}});
    // A new rig with "museum" stored stands for the window opening again.
    EXPECT_EQ(reopened.open().source(), SkinsSource::museum);
}

TEST(SkinsWindow, OpensOnTheLibraryForAStoredValueItDoesNotKnow)
{
    // Each value is unknown: the wrong case of "museum", a number and a bool; each must fall back
    // to the library without creating the museum model.
    for (const QVariant& stored : {QVariant(QStringLiteral("MUSEUM")), QVariant(3), QVariant(true)}) {
        SkinsWindowRig rig({{QStringLiteral("skins.source"), stored}});
        EXPECT_EQ(rig.open().source(), SkinsSource::library) << stored.toString().toStdString();
        EXPECT_FALSE(rig.fixture.skinBrowsers->museumBrowserCreated());
    }
}

TEST(SkinsWindow, AppliesAndClearsThePendingSourceRequest)
{
    SkinsWindowRig rig;
    // Closed, then a request: the window opens on the museum and the request is gone.
    rig.fixture.model->setPendingSkinsSource(SkinsSource::museum);
    // The request is read when the window opens, then cleared.
    Tavlen::SkinBrowserWindowView& view = rig.open();
    EXPECT_EQ(view.source(), SkinsSource::museum);
    EXPECT_EQ(rig.fixture.model->pendingSkinsSource(), std::nullopt);

    // Open on the library, a request switches at once; the same request later applies again.
    view.setSource(SkinsSource::library);
    rig.fixture.model->setPendingSkinsSource(SkinsSource::museum);
    EXPECT_EQ(view.source(), SkinsSource::museum);
    EXPECT_EQ(rig.fixture.model->pendingSkinsSource(), std::nullopt);
    // Going back to the library and asking for the museum again switches once more: a request once
    // applied leaves nothing behind that blocks the same request later.
    view.setSource(SkinsSource::library);
    rig.fixture.model->setPendingSkinsSource(SkinsSource::museum);
    EXPECT_EQ(view.source(), SkinsSource::museum);

    // A request for none changes nothing; one for the source shown is cleared, the source kept.
    rig.fixture.model->setPendingSkinsSource(std::nullopt);
    EXPECT_EQ(view.source(), SkinsSource::museum);
    rig.fixture.model->setPendingSkinsSource(SkinsSource::museum);
    EXPECT_EQ(view.source(), SkinsSource::museum);
    EXPECT_EQ(rig.fixture.model->pendingSkinsSource(), std::nullopt);

    // Hidden: the request waits for the next show.
    rig.close();
    rig.fixture.model->setPendingSkinsSource(SkinsSource::library);
    EXPECT_EQ(view.source(), SkinsSource::museum);
    EXPECT_EQ(rig.fixture.model->pendingSkinsSource(), SkinsSource::library);
    // Showing the window again applies the waiting request and clears it.
    rig.open();
    EXPECT_EQ(view.source(), SkinsSource::library);
    EXPECT_EQ(rig.fixture.model->pendingSkinsSource(), std::nullopt);
}

TEST(SkinsWindow, TellsTheModelsWhichBodyIsOnScreen)
{
    SkinsWindowRig rig;
    // Both sources have content, so each body's phase can reach loaded.
    rig.fillLibrary(3);
    rig.fillMuseum(4);
    Tavlen::SkinBrowserWindowView& view = rig.open();
    ASSERT_TRUE(rig.spin([&] { return rig.browser().phase() == SkinBrowserPhase::loaded(); }));
    EXPECT_TRUE(view.libraryBody().isOnScreen());

    // The museum's first page held: switching away leaves it idle, back loads again.
    rig.fixture.museumPaging->gate(SkinBrowserTestSupport::FakeMuseumPaging::Requirement::page).close();
    view.setSource(SkinsSource::museum);
    EXPECT_FALSE(view.libraryBody().isOnScreen());
    ASSERT_TRUE(rig.spin([&] { return rig.museum().phase() == SkinBrowser::MuseumBrowserPhase::loading(); }));
    EXPECT_TRUE(view.museumView()->isOnScreen());
    view.setSource(SkinsSource::library);
    // Leaving the museum while its page is held drops it back to idle; coming back starts a new
    // load, which then finishes once the gate opens.
    EXPECT_EQ(rig.museum().phase(), SkinBrowser::MuseumBrowserPhase::idle());
    EXPECT_TRUE(view.libraryBody().isOnScreen());
    view.setSource(SkinsSource::museum);
    ASSERT_TRUE(rig.spin([&] { return rig.museum().phase() == SkinBrowser::MuseumBrowserPhase::loading(); }));
    rig.fixture.museumPaging->gate(SkinBrowserTestSupport::FakeMuseumPaging::Requirement::page).open();
    ASSERT_TRUE(rig.spin([&] { return rig.museum().phase() == SkinBrowser::MuseumBrowserPhase::loaded(); }));

    // Closing takes the shown body off screen.
    rig.close();
    // After closing neither body is on screen, the museum that was shown included.
    EXPECT_FALSE(view.museumView()->isOnScreen());
    EXPECT_FALSE(view.libraryBody().isOnScreen());
}

TEST(SkinsWindow, ShowsOneTrashAlertOverEitherSource)
{
    SkinsWindowRig rig;
    rig.fillMuseum(1);
    Tavlen::SkinBrowserWindowView& view = rig.open();
    const QString message = QStringLiteral("\u201Cx.wsz\u201D is not in the skins folder.");
    // The error is set on the library's browser model; the window shows it as an alert whichever
    // source is on screen.
    rig.browser().setTrashError(message);
    QMessageBox* alert = view.trashAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("Move to Trash"));
    EXPECT_EQ(alert->text(), message);
    // Plain text means the message is never read as rich text; the markup set below must show as
    // written.
    EXPECT_EQ(alert->textFormat(), Qt::PlainText);
    ASSERT_EQ(alert->buttons().size(), 1);
    EXPECT_EQ(alert->buttons().first()->text(), QStringLiteral("OK"));
    // The one OK button has the reject role; pressing it clears the browser's trash error.
    EXPECT_EQ(alert->buttonRole(alert->buttons().first()), QMessageBox::RejectRole);
    // A new message replaces the text in the same box.
    rig.browser().setTrashError(QStringLiteral("<img src=\"file:///etc/passwd\">"));
    // A second message reuses the open box rather than stacking a new one.
    EXPECT_EQ(view.trashAlert(), alert);
    EXPECT_EQ(alert->text(), QStringLiteral("<img src=\"file:///etc/passwd\">"));
    alert->buttons().first()->click();
    EXPECT_EQ(rig.browser().trashError(), std::nullopt);

    // Over the museum; Escape dismisses.
    view.setSource(SkinsSource::museum);
    rig.browser().setTrashError(message);
    ASSERT_NE(view.trashAlert(), nullptr);
    // The box may show after a turn of the event loop, and Escape must go to a visible box.
    ASSERT_TRUE(rig.spin([&] { return view.trashAlert() && view.trashAlert()->isVisible(); }));
    QTest::keyClick(view.trashAlert(), Qt::Key_Escape);
    EXPECT_EQ(rig.browser().trashError(), std::nullopt);
    // Cleared elsewhere: the box closes.
    rig.browser().setTrashError(message);
    // A QPointer goes null if the box is deleted, so the wait accepts a box that is either gone or
    // hidden.
    QPointer<QMessageBox> shown = view.trashAlert();
    rig.browser().setTrashError(std::nullopt);
    ASSERT_TRUE(rig.spin([&] { return !shown || !shown->isVisible(); }));
}

TEST(SkinsWindow, ChoosesTheLibraryContentByPhaseAndItems)
{
    SkinsWindowRig rig;
    Tavlen::SkinBrowserWindowView& view = rig.open();
    Tavlen::SkinLibraryBody& body = view.libraryBody();
    // Zero records: the load ends with no items, which picks the empty view.
    rig.fillLibrary(0);
    ASSERT_TRUE(rig.spin([&] { return rig.browser().phase() == SkinBrowserPhase::loaded(); }));
    ASSERT_EQ(body.content(), &body.emptyView());
    // Nothing searched or filtered: the library is empty, not a search that failed.
    EXPECT_EQ(body.emptyView().title(), QStringLiteral("No skins yet"));
    EXPECT_EQ(body.emptyView().description(),
              QStringLiteral("Copy .wsz files into the skins folder; they appear here by themselves."));
    EXPECT_EQ(body.emptyView().symbol(), QStringLiteral("square.grid.2x2"));
    EXPECT_TRUE(body.emptyView().findChildren<QPushButton*>().isEmpty());
    // A failed filter over an empty library turns the title to "No skins match" and drops the
    // description.
    rig.browser().setFilter(SkinBrowser::SkinStatusFilter::failed);
    ASSERT_TRUE(rig.spin([&] {
        return rig.browser().phase() == SkinBrowserPhase::loaded()
               && body.emptyView().title() == QStringLiteral("No skins match");
    }));
    EXPECT_TRUE(body.emptyView().description().isEmpty());
    rig.browser().setFilter(SkinBrowser::SkinStatusFilter::all);

    // searchNow runs the query at once; the title shows the text trimmed, so " ab " appears as
    // "ab".
    rig.browser().setSearchText(QStringLiteral(" ab "));
    rig.browser().searchNow();
    ASSERT_TRUE(rig.spin([&] {
        return rig.browser().phase() == SkinBrowserPhase::loaded()
               && body.emptyView().title() == QStringLiteral("No results for \u201Cab\u201D");
    }));
    EXPECT_EQ(body.emptyView().symbol(), QStringLiteral("magnifyingglass"));
    EXPECT_TRUE(body.emptyView().description().isEmpty());
    // A one-letter search is expected to show "No skins match" instead of "No results for".
    rig.browser().setSearchText(QStringLiteral("a"));
    rig.browser().searchNow();
    ASSERT_TRUE(rig.spin([&] { return body.emptyView().title() == QStringLiteral("No skins match"); }));

    // Five records and an empty search bring the grid back as the content.
    rig.fillLibrary(5);
    rig.browser().setSearchText(QString());
    rig.browser().searchNow();
    ASSERT_TRUE(rig.spin([&] { return body.content() == &body.grid(); }));
    EXPECT_EQ(body.grid().objectName(), QStringLiteral("skins.grid"));

    // Loading after a grid was shown: only the spinner. (The browser model empties its items when a
    // load starts, so the grid's rows never stand beside the spinner.)
    rig.fixture.skinReader->gate(SkinBrowserTestSupport::FakeSkinIndexReading::Requirement::skinsMatching).close();
    rig.browser().reload();
    ASSERT_EQ(rig.browser().phase(), SkinBrowserPhase::loading());
    EXPECT_EQ(body.content(), &body.statusView());
    EXPECT_TRUE(body.statusView().spinner().isVisibleTo(&body.statusView()));
    // Reopening the gate lets the held query finish before the failure case below.
    rig.fixture.skinReader->gate(SkinBrowserTestSupport::FakeSkinIndexReading::Requirement::skinsMatching).open();

    // failed(message): the message verbatim and "Retry" → reload().
    rig.fixture.skinReader->fail(SkinBrowserTestSupport::FakeSkinIndexReading::Requirement::skinsMatching,
                                 std::make_exception_ptr(std::runtime_error("disk I/O error")));
    rig.browser().reload();
    ASSERT_TRUE(rig.spin([&] { return rig.browser().phase().kind == SkinBrowserPhase::Kind::failed; }));
    ASSERT_EQ(body.content(), &body.statusView());
    Tavlen::PlaceholderView& status = body.statusView().placeholder();
    EXPECT_EQ(status.title(), QStringLiteral("Could not read the skin index"));
    EXPECT_EQ(status.symbol(), QStringLiteral("exclamationmark.triangle"));
    EXPECT_EQ(status.description(), rig.browser().phase().message);
    // Passing nullptr ends the failure; clearing the calls means the count checked after Retry
    // covers only the query Retry starts.
    rig.fixture.skinReader->fail(SkinBrowserTestSupport::FakeSkinIndexReading::Requirement::skinsMatching, nullptr);
    rig.fixture.skinReader->clearCalls();
    status.findChild<QPushButton*>(QStringLiteral("skins.retry"))->click();
    ASSERT_TRUE(rig.spin([&] { return rig.browser().phase() == SkinBrowserPhase::loaded(); }));
    EXPECT_GE(rig.fixture.skinReader->callCount(SkinBrowserTestSupport::FakeSkinIndexReading::Requirement::skinsMatching),
              1);
}

TEST(SkinsWindow, RefreshAndTheFolderWatchListSkinsCopiedIntoTheFolder)
{
    SkinsWindowRig rig;
    Tavlen::SkinLibraryModel& library = *rig.fixture.skinLibrary;
    // The grid reads the library's own index.
    const std::shared_ptr<SkinLibrary::SkinIndexStore> store = TestSupport::runTask(library.openStoreIfNeeded());
    ASSERT_NE(store, nullptr);
    rig.fixture.skinIndexProvider->reader = std::make_shared<SkinBrowser::SkinIndexStoreReader>(store);
    Tavlen::SkinLibraryBody& body = rig.open().libraryBody();
    ASSERT_TRUE(rig.spin([&] { return rig.browser().phase() == SkinBrowserPhase::loaded(); }));
    EXPECT_EQ(body.emptyView().title(), QStringLiteral("No skins yet"));
    // The archive is written straight into the folder, without going through the library, as a
    // person copying a file would.
    const auto copyIn = [&](const QString& name, int number) {
        QFile file(rig.skinsFolder() + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(SkinLibraryTestSupport::SkinArchives::ok(number));
    };

    // Refresh runs a pass over the folder; the grid reloads when it ends.
    copyIn(QStringLiteral("First.wsz"), 1);
    body.findChild<QAction*>(QStringLiteral("skins.refresh"))->trigger();
    // The pass has already started when trigger() returns.
    EXPECT_TRUE(library.isIndexing());
    ASSERT_TRUE(rig.spin([&] { return !library.isIndexing() && rig.browser().items().size() == 1; }));
    EXPECT_EQ(body.content(), &body.grid());

    // The start-up pass out of the way, and the grid's reload after it (the pass's end tells the
    // browser, which counts before it reloads, so the pass can be over while the reload is ahead).
    int reloads = 0;
    // Each move into loading counts as a reload of the grid.
    QObject::connect(&rig.browser(), &SkinBrowser::SkinBrowserModel::phaseChanged, &body, [&] {
        if (rig.browser().phase() == SkinBrowserPhase::loading())
            ++reloads;
    });
    // The fake clock, not real time, gates the start-up pass; advancing it lets that pass and the
    // reload after it run.
    rig.fixture.clock().advance(std::chrono::seconds(2));
    ASSERT_TRUE(rig.spin([&] {
        return !library.isIndexing() && reloads > 0 && rig.browser().phase() == SkinBrowserPhase::loaded();
    }));

    // Copied while the window is open: the watch's change and its quiet period bring it in.
    copyIn(QStringLiteral("Second.wsz"), 2);
    ASSERT_NE(rig.fixture.skinWatchers.last(), nullptr);
    EXPECT_EQ(rig.fixture.skinWatchers.last()->path, rig.skinsFolder());
    // The sleep count before the watch fires; the library starting its quiet period shows up as
    // one more pending sleep on the fake clock.
    const int sleeps = rig.fixture.clock().pendingSleepCount();
    rig.fixture.skinWatchers.fire();
    ASSERT_TRUE(rig.spin([&] { return rig.fixture.clock().pendingSleepCount() > sleeps; }));
    // Before the quiet period ends nothing new is indexed, so the grid still holds one skin.
    rig.settle();
    EXPECT_EQ(rig.browser().items().size(), 1);
    // Advancing by exactly the quiet period ends the wait; the pass that follows indexes
    // Second.wsz and the grid reloads to two skins.
    rig.fixture.clock().advance(Tavlen::SkinLibraryModel::quietPeriod);
    ASSERT_TRUE(rig.spin([&] { return !library.isIndexing() && rig.browser().items().size() == 2; }));
}

TEST(SkinsWindow, PointsToSettingsWithoutASkinsFolder)
{
    // No folder is stored or created, and the provider has no reader, which puts the browser in
    // needsFolder.
    SkinsWindowRig rig({}, false);
    rig.fixture.skinIndexProvider->reader = nullptr;
    Tavlen::SkinLibraryBody& body = rig.open().libraryBody();
    ASSERT_TRUE(rig.spin([&] { return rig.browser().phase() == SkinBrowserPhase::needsFolder(); }));
    Tavlen::PlaceholderView& status = body.statusView().placeholder();
    EXPECT_EQ(status.title(), QStringLiteral("No skins folder"));
    EXPECT_EQ(status.symbol(), QStringLiteral("folder.badge.questionmark"));
    EXPECT_EQ(status.description(), QStringLiteral("Choose a folder of .wsz files in Settings \u203A Skins."));
    // needsFolder is not a loading state, so the spinner stays hidden.
    EXPECT_FALSE(body.statusView().spinner().isVisibleTo(&body.statusView()));
    auto* open = status.findChild<QPushButton*>(QStringLiteral("skins.openSettings"));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text(), QStringLiteral("Open Settings\u2026"));
    // The button calls the Environment's openSettings, which the rig counts.
    open->click();
    EXPECT_EQ(rig.settingsOpened, 1);
}

TEST(SkinsWindow, LibraryToolbarDrivesTheModel)
{
    SkinsWindowRig rig;
    Tavlen::SkinLibraryBody& body = rig.open().libraryBody();
    auto* random = body.findChild<QAction*>(QStringLiteral("skins.random"));
    auto* refresh = body.findChild<QAction*>(QStringLiteral("skins.refresh"));
    ASSERT_NE(random, nullptr);
    ASSERT_NE(refresh, nullptr);
    EXPECT_EQ(random->property("symbol").toString(), QStringLiteral("dice"));
    EXPECT_EQ(refresh->property("symbol").toString(), QStringLiteral("arrow.clockwise"));
    // Until the counts are known, Random stays disabled.
    EXPECT_FALSE(random->isEnabled()) << "counts unknown";

    // Only failed skins: disabled; 0 ok and 3 partial: enabled.
    QList<SkinLibrary::SkinRecord> failed;
    for (int id = 1; id <= 2; ++id)
        failed << SkinBrowserTestSupport::FakeSkinIndexReading::record(id, QStringLiteral("F%1").arg(id),
                                                                     SkinLibrary::SkinStatus::failed);
    rig.fixture.skinReader->setRecords(failed);
    ASSERT_TRUE(rig.spin([&] { return rig.browser().counts().has_value(); }));
    EXPECT_FALSE(random->isEnabled());
    QList<SkinLibrary::SkinRecord> partial;
    for (int id = 1; id <= 3; ++id)
        partial << SkinBrowserTestSupport::FakeSkinIndexReading::record(id, QStringLiteral("P%1").arg(id),
                                                                      SkinLibrary::SkinStatus::partial);
    rig.fixture.skinReader->setRecords(partial);
    // Clearing the calls before Refresh means any counts query seen afterwards comes from Refresh.
    rig.fixture.skinReader->clearCalls();
    refresh->trigger();
    ASSERT_TRUE(rig.spin([&] { return random->isEnabled(); }));
    EXPECT_GE(rig.fixture.skinReader->callCount(SkinBrowserTestSupport::FakeSkinIndexReading::Requirement::counts), 1)
        << "Refresh is indexDidChange()";
    // Only P1's file is written, and Random is expected to land on it.
    const QString first = rig.writeSkin(QStringLiteral("P1.wsz"));
    random->trigger();
    ASSERT_TRUE(rig.spin([&] { return rig.lastSkin() == first; }));

    // Typing writes searchText; Return runs the search at once; the field follows the model.
    QLineEdit& search = body.searchField();
    EXPECT_EQ(search.placeholderText(), QStringLiteral("Search skins by name or readme"));
    // Each keystroke writes searchText; the query itself runs only on Return.
    QTest::keyClicks(&search, QStringLiteral("P2"));
    EXPECT_EQ(rig.browser().searchText(), QStringLiteral("P2"));
    rig.fixture.skinReader->clearCalls();
    QTest::keyClick(&search, Qt::Key_Return);
    // Of P1, P2 and P3 only P2 matches.
    ASSERT_TRUE(rig.spin([&] { return rig.browser().items().size() == 1; }));
    // Setting the model's text updates the field: the binding runs both ways.
    rig.browser().setSearchText(QStringLiteral("zz"));
    EXPECT_EQ(search.text(), QStringLiteral("zz"));

    // "Status": All, OK, Partial, Failed with the model's filter checked; choosing sets it.
    auto* filter = body.findChild<QToolButton*>(QStringLiteral("skins.filter"));
    ASSERT_NE(filter, nullptr);
    QStringList titles;
    QString checked;
    for (QAction* action : filter->menu()->actions()) {
        titles << action->text();
        if (action->isChecked())
            checked = action->text();
    }
    EXPECT_EQ(titles, QStringList({"All", "OK", "Partial", "Failed"}));
    EXPECT_EQ(checked, QStringLiteral("All"));
    // Index 2 is "Partial" in the menu order checked above; triggering it sets the filter and
    // moves the check mark.
    filter->menu()->actions().at(2)->trigger();
    EXPECT_EQ(rig.browser().filter(), SkinBrowser::SkinStatusFilter::partial);
    EXPECT_TRUE(filter->menu()->actions().at(2)->isChecked());
}

TEST(SkinsWindow, LibraryStatusBarShowsCountsTimeAndIndexing)
{
    SkinsWindowRig rig;
    Tavlen::SkinLibraryBody& body = rig.open().libraryBody();
    EXPECT_NE(body.findChild<QWidget*>(QStringLiteral("skins.status")), nullptr);
    // While the counts are unknown the count label is hidden or empty.
    EXPECT_EQ(skinsWindowLabel(body, "skins.status.count"), QString()) << "unknown counts";

    // With 1234 records, all ok, the ok filter matches every one, and the label groups thousands
    // with commas.
    rig.fillLibrary(1234);
    rig.browser().setFilter(SkinBrowser::SkinStatusFilter::ok);
    ASSERT_TRUE(rig.spin([&] { return rig.browser().matchCount() == 1234 && rig.browser().counts().has_value(); }));
    EXPECT_EQ(skinsWindowLabel(body, "skins.status.count"), QStringLiteral("1,234 of 1,234 skins"));
    // The elapsed label comes from the same formatter over the last query's duration; empty when
    // it gives none.
    EXPECT_EQ(skinsWindowLabel(body, "skins.status.elapsed"),
              SkinBrowser::SkinBrowserFormat::elapsedLabel(rig.browser().lastQueryDuration()).value_or(QString()));

    // A held pass: the small spinner and the controller's text; both go when it ends.
    rig.fixture.skinIngester->hold();
    QFile file(rig.skinsFolder() + QStringLiteral("/a.wsz"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("zip");
    file.close();
    rig.fixture.skinLibrary->scan(false);
    ASSERT_TRUE(rig.spin([&] { return rig.fixture.skinLibrary->isIndexing(); }));
    auto* spinner = body.findChild<Tavlen::ProgressView*>(QStringLiteral("skins.status.indexing"));
    EXPECT_TRUE(spinner->isVisibleTo(&body));
    EXPECT_EQ(spinner->size(), Tavlen::ProgressView::Size::small);
    // The progress label shows the controller's progressText, or "Indexing…" when it has none.
    EXPECT_EQ(skinsWindowLabel(body, "skins.status.progress"),
              rig.fixture.skinLibrary->progressText().value_or(QStringLiteral("Indexing\u2026")));
    // Releasing the ingester lets the pass end, after which the spinner and the progress text are
    // hidden.
    rig.fixture.skinIngester->release();
    ASSERT_TRUE(rig.spin([&] { return !rig.fixture.skinLibrary->isIndexing(); }));
    EXPECT_FALSE(spinner->isVisibleTo(&body));
    EXPECT_EQ(skinsWindowLabel(body, "skins.status.progress"), QString());
}
