// The museum source: its cells' states, actions and context menu, screenshot decoding with its
// size cap, and the museum mode view (NSFW setting, content by phase, status bar, folder prompt).
#include "SkinsWindowRig.h"

#include "Widgets/PlaceholderView.h"
#include "Widgets/ProgressView.h"
#include "SkinsWindow/MuseumCellDelegate.h"
#include "SkinsWindow/MuseumGridModel.h"
#include "SkinsWindow/MuseumGridView.h"
#include "SkinsWindow/MuseumModeView.h"
#include "SkinsWindow/MuseumStatusView.h"
#include "SkinMuseum/MuseumClient.h"
#include "SkinMuseum/MuseumDownloadResult.h"

#include <QAccessible>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

using SkinBrowser::MuseumBrowserPhase;
using Tavlen::MuseumGridModel;
using Tavlen::SkinsSource;

namespace {

// Opens the skins window, switches it to the museum source and returns the museum mode view.
Tavlen::MuseumModeView& museumModeShown(SkinsWindowRig& rig)
{
    Tavlen::SkinBrowserWindowView& view = rig.open();
    view.setSource(SkinsSource::museum);
    return *view.museumView();
}

// Shows the museum grid and waits until three things hold: it is the status view's content, its
// rows are laid out, and the library is no longer indexing.
Tavlen::MuseumGridView& museumGridShown(SkinsWindowRig& rig)
{
    Tavlen::MuseumModeView& mode = museumModeShown(rig);
    Tavlen::MuseumGridView& grid = mode.statusView().grid();
    // EXPECT rather than ASSERT, because this helper returns a reference; a timeout is reported
    // and the test carries on.
    EXPECT_TRUE(SkinsWindowRig::spin([&] { return mode.statusView().content() == &grid; }));
    EXPECT_TRUE(SkinsWindowRig::spin([&] { return grid.list().visibleRange().has_value(); }));
    // The library's first pass and the badge lookup it sets off end before a case downloads: a
    // lookup still running would answer from the index as it was and take the new badge away.
    if (Tavlen::SkinLibraryModel* library = rig.fixture.skinLibrary.get()) {
        EXPECT_TRUE(SkinsWindowRig::spin([library] { return !library->isIndexing(); }));
    }
    SkinsWindowRig::settle();
    return grid;
}

// Downloads `skin` to `local` through its cell's main action and waits, bounded, until it counts
// as downloaded and the library is idle again (a failed add would have started a pass whose end
// re-reads the badges); the library's own index then holds it.
void museumDownloadLanded(SkinsWindowRig& rig, const SkinMuseum::MuseumSkin& skin, const QString& local)
{
    // The fake downloader answers this skin's md5 with an added result at the local path.
    rig.fixture.museumDownloader->setResult(skin.md5, SkinMuseum::MuseumDownloadResult::added(local));
    rig.museum().primaryAction(skin);
    Tavlen::SkinLibraryModel* library = rig.fixture.skinLibrary.get();
    ASSERT_NE(library, nullptr);
    ASSERT_TRUE(rig.spin([&] { return rig.museum().isDownloaded(skin) && !library->isIndexing(); }));
    EXPECT_TRUE(rig.indexHolds(skin.md5)) << "the download was added to the index";
    EXPECT_TRUE(rig.museum().isDownloaded(skin));
}

QByteArray museumPNG(QSize size)
{
    // A solid red image of the given size, encoded as PNG in memory.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A PNG whose header declares `side` × `side` pixels and holds no pixel data.
QByteArray museumPNGDeclaring(quint32 side)
{
    // Starts from a valid one-pixel PNG, so the signature and chunk layout stay in place.
    QByteArray bytes = museumPNG(QSize(1, 1));
    for (int i = 0; i < 4; ++i) {
        // PNG keeps the IHDR width at bytes 16–19 and the height at 20–23, big-endian. For 30000
        // (0x7530) both get the bytes 00 00 75 30.
        bytes[16 + i] = char((side >> (24 - 8 * i)) & 0xff);
        bytes[20 + i] = char((side >> (24 - 8 * i)) & 0xff);
    }
    // 33 bytes keep the 8-byte signature and the 25-byte IHDR chunk (length, type, 13 data bytes,
    // CRC) and drop everything after them.
    return bytes.left(33);
}

} // namespace

TEST(MuseumGrid, CellsFollowTheDownloadState)
{
    // One row: the download state to create, whether the skin is on disk, and the expected action
    // text, spinner state and tooltip.
    struct MuseumCellCase {
        const char* id;
        std::optional<SkinBrowser::MuseumDownloadState> entry;
        bool downloaded;
        QString action;
        bool running;
        QString tooltip;
    };
    const QString failure = QStringLiteral("The download failed.");
    // The cases set up no download, a download held open, a failed download, and a finished
    // download.
    const QList<MuseumCellCase> cases{
        {"not on disk", std::nullopt, false, "Download", false, "Skin_1_[S1001].wsz"},
        {"downloading", SkinBrowser::MuseumDownloadState::running(), false, "", true, "Skin_1_[S1001].wsz"},
        {"failed", SkinBrowser::MuseumDownloadState::failed(failure), false, "Retry", false, failure},
        {"on disk", std::nullopt, true, "Apply", false, "Skin_1_[S1001].wsz"},
    };
    for (const MuseumCellCase& c : cases) {
        // A fresh rig for each case keeps one case's downloads and badges out of the next.
        SkinsWindowRig rig;
        rig.fillMuseum(1);
        Tavlen::MuseumGridView& grid = museumGridShown(rig);
        const QString md5 = rig.museumMD5(1);
        const QString local = rig.skinsFolder() + QStringLiteral("/Museum/Skin_1.wsz");
        // The model's own maps, as its downloads and badges set them.
        if (c.entry && c.entry->kind == SkinBrowser::MuseumDownloadState::Kind::running) {
            // The closed gate holds the download, so the cell stays running while it is checked.
            rig.fixture.museumDownloader->gate.close();
            rig.museum().primaryAction(rig.museum().items().first());
        }
        if (c.entry && c.entry->kind == SkinBrowser::MuseumDownloadState::Kind::failed) {
            // The error's message becomes the failed state's message, which the tooltip then
            // shows.
            rig.fixture.museumDownloader->setError(md5, std::make_exception_ptr(std::runtime_error(failure.toStdString())));
            rig.museum().primaryAction(rig.museum().items().first());
            ASSERT_TRUE(rig.spin([&] {
                return rig.museum().downloads().value(md5).kind == SkinBrowser::MuseumDownloadState::Kind::failed;
            }));
        }
        if (c.downloaded) {
            museumDownloadLanded(rig, rig.museum().items().first(), local);
            ASSERT_FALSE(HasFatalFailure()) << c.id;
        }
        const QModelIndex index = grid.gridModel().index(0);
        // The action text is Download with no local copy, empty while running, Retry after a
        // failure, and Apply once downloaded.
        EXPECT_EQ(index.data(MuseumGridModel::ActionRole).toString(), c.action) << c.id;
        EXPECT_EQ(index.data(MuseumGridModel::RunningRole).toBool(), c.running) << c.id;
        EXPECT_EQ(index.data(MuseumGridModel::DownloadedRole).toBool(), c.downloaded) << c.id;
        // A screen reader reads the cell's name and whether it is downloaded.
        QAccessibleInterface* cell = QAccessible::queryAccessibleInterface(&grid.list())->child(0);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->text(QAccessible::Name), QStringLiteral("Skin_1"));
        EXPECT_EQ(cell->text(QAccessible::Value), c.downloaded ? QStringLiteral("Downloaded") : QString()) << c.id;
        // Only a downloaded cell carries a badge identifier, built from its md5.
        EXPECT_EQ(index.data(MuseumGridModel::BadgeIdentifierRole).toString(),
                  c.downloaded ? QStringLiteral("skins.museum.downloaded.") + md5 : QString());
        // The tooltip is the archive's file name, except after a failure, where it is the error
        // message.
        EXPECT_EQ(index.data(MuseumGridModel::TooltipTextRole).toString(), c.tooltip) << c.id;
        EXPECT_EQ(index.data(MuseumGridModel::DisplayNameRole).toString(), QStringLiteral("Skin_1"));
        EXPECT_EQ(index.data(MuseumGridModel::CellIdentifierRole).toString(), QStringLiteral("skins.museum.cell.") + md5);
        EXPECT_EQ(index.data(MuseumGridModel::ActionIdentifierRole).toString(),
                  QStringLiteral("skins.museum.action.") + md5);
        EXPECT_EQ(grid.isSpinnerRunning(), c.running) << c.id;
        if (c.running) {
            // A double click while it runs answers busy: nothing changes.
            const int calls = int(rig.fixture.museumDownloader->calls().size());
            QTest::mouseDClick(grid.list().viewport(), Qt::LeftButton, {},
                               grid.delegate().thumbnailRect(grid.list().visualRect(index)).center());
            TestSupport::runPending();
            EXPECT_EQ(rig.fixture.museumDownloader->calls().size(), calls);
            EXPECT_TRUE(index.data(MuseumGridModel::RunningRole).toBool());
            // Makes the held download fail and opens the gate, so it ends before the rig is
            // destroyed.
            rig.fixture.museumDownloader->setError(md5, std::make_exception_ptr(std::runtime_error("x")));
            rig.fixture.museumDownloader->gate.open();
        }
    }
}

TEST(MuseumGrid, ButtonAppliesTheLocalCopyAndWithoutAFolderOpensThePanel)
{
    {
        SkinsWindowRig rig;
        rig.fillMuseum(1);
        Tavlen::MuseumGridView& grid = museumGridShown(rig);
        const QString md5 = rig.museumMD5(1);
        const QString local = rig.skinsFolder() + QStringLiteral("/Museum/Skin_1.wsz");
        // The downloader's answer is set before the click, so the download resolves to the local
        // path.
        rig.fixture.museumDownloader->setResult(md5, SkinMuseum::MuseumDownloadResult::added(local));
        const QRect slot = grid.list().visualRect(grid.gridModel().index(0));
        // The cast gives access to actionRect, which places the action button inside the cell's
        // rectangle.
        auto* delegate = static_cast<Tavlen::MuseumCellDelegate*>(&grid.delegate());
        // A click on the Download button downloads the copy and then applies it.
        QTest::mouseClick(grid.list().viewport(), Qt::LeftButton, {}, delegate->actionRect(slot, "Download").center());
        ASSERT_TRUE(rig.spin([&] { return rig.lastSkin() == local; })) << "the download is applied";
        EXPECT_EQ(rig.fixture.museumDownloader->calls().size(), 1);
        // "Apply" applies the copy.
        rig.fixture.defaults.remove(QStringLiteral("lastSkinPath"));
        QTest::mouseClick(grid.list().viewport(), Qt::LeftButton, {}, delegate->actionRect(slot, "Apply").center());
        ASSERT_TRUE(rig.spin([&] { return rig.lastSkin() == local; }));
    }
    {
        // A rig without a skins folder: the main action opens the folder panel instead of
        // downloading.
        SkinsWindowRig rig({}, false);
        rig.fillMuseum(1);
        Tavlen::MuseumGridView& grid = museumGridShown(rig);
        grid.performPrimaryAction(0);
        EXPECT_EQ(rig.fixture.panels->pending(), 1) << "the folder panel, once";
        EXPECT_TRUE(rig.fixture.museumDownloader->calls().isEmpty());
        // No download was started, so the cell still offers Download.
        EXPECT_EQ(grid.gridModel().index(0).data(MuseumGridModel::ActionRole).toString(), QStringLiteral("Download"));
    }
}

TEST(MuseumGrid, ContextMenuOffersTheLocalItemsOnlyForALocalCopy)
{
    SkinsWindowRig rig;
    rig.fillMuseum(1);
    Tavlen::MuseumGridView& grid = museumGridShown(rig);
    const SkinMuseum::MuseumSkin skin = rig.museum().items().first();
    // Right-clicks the first cell and collects the titles of the context menu it opens.
    const auto menuTitles = [&] {
        QTest::mouseClick(grid.list().viewport(), Qt::RightButton, {}, grid.cellRect(0).center());
        QStringList titles;
        for (QAction* action : grid.contextMenu()->actions())
            titles << action->text();
        return titles;
    };
    // Without a local copy, only the museum link is offered.
    EXPECT_EQ(menuTitles(), QStringList{QStringLiteral("Open in Skin Museum")});
    grid.contextMenu()->actions().first()->trigger();
    ASSERT_EQ(rig.fixture.workspace->openedUrls.size(), 1);
    // The opened URL is the one in the skin's record, unchanged.
    EXPECT_EQ(rig.fixture.workspace->openedUrls.first(), skin.museumURL) << "opened as the service gave it";

    const QString local = rig.skinsFolder() + QStringLiteral("/Museum/Skin_1.wsz");
    museumDownloadLanded(rig, skin, local);
    ASSERT_FALSE(HasFatalFailure());
    // Once the skin is downloaded, the two local items follow the link, in this order.
    EXPECT_EQ(menuTitles(), QStringList({"Open in Skin Museum", "Show in Files", "Move to Trash"}));
    grid.contextMenu()->actions().at(1)->trigger();
    EXPECT_EQ(rig.fixture.workspace->revealedFiles, QStringList{local});
    grid.contextMenu()->actions().at(2)->trigger();
    // Trashing finishes later, so the test waits until the trashed list has one entry.
    ASSERT_TRUE(rig.spin([&] { return rig.fixture.skinsTrashed.size() == 1; }));
    EXPECT_EQ(rig.fixture.skinsTrashed.first(), local);
}

TEST(MuseumGrid, DecodesScreenshotsWithinTheCapOnly)
{
    // A normal PNG decodes at its own size; empty bytes and text that is not an image are refused.
    EXPECT_EQ(Tavlen::MuseumGridView::decodeScreenshot(museumPNG(QSize(275, 116)))->size(), QSize(275, 116));
    EXPECT_EQ(Tavlen::MuseumGridView::decodeScreenshot(QByteArray()), std::nullopt);
    EXPECT_EQ(Tavlen::MuseumGridView::decodeScreenshot(QByteArray("not an image")), std::nullopt);
    // The header declares 30000 × 30000 pixels, which is over the cap, so the bytes are refused.
    EXPECT_EQ(Tavlen::MuseumGridView::decodeScreenshot(museumPNGDeclaring(30000)), std::nullopt);
    // A PNG cut to 40 bytes keeps its header but has no pixel data, and is refused.
    EXPECT_EQ(Tavlen::MuseumGridView::decodeScreenshot(museumPNG(QSize(20, 20)).left(40)), std::nullopt);

    // In the grid: PNG bytes show; refused bytes keep the placeholder.
    SkinsWindowRig rig;
    rig.fillMuseum(2);
    // Every screenshot request gets these bytes.
    rig.fixture.museumScreenshots->bytes = museumPNG(QSize(275, 116));
    Tavlen::MuseumGridView& grid = museumGridShown(rig);
    ASSERT_TRUE(rig.spin([&] { return grid.images().pixmap(0) != nullptr; }));
    SkinsWindowRig refused;
    refused.fillMuseum(2);
    refused.fixture.museumScreenshots->bytes = museumPNGDeclaring(30000);
    Tavlen::MuseumGridView& other = museumGridShown(refused);
    // Both rows ask for a screenshot and both get answers, so a refusal happens after the bytes
    // arrive.
    ASSERT_TRUE(refused.spin([&] { return refused.fixture.museumScreenshots->requests().size() == 2; }));
    ASSERT_TRUE(refused.spin([&] { return other.images().requestsAnswered() == 2; }));
    SkinsWindowRig::settle();
    // Both requests stay live because the rows are still in view, yet neither row has a pixmap.
    EXPECT_EQ(other.images().liveRequests(), 2) << "both rows still in view";
    EXPECT_EQ(other.images().pixmap(0), nullptr);
    EXPECT_EQ(other.images().pixmap(1), nullptr);
}

TEST(MuseumMode, BringsTheNSFWSettingInBeforeAppearingAndFollowsItWhileShown)
{
    // The stored switch is on before the window opens.
    SkinsWindowRig rig({{QStringLiteral("museumShowsNSFW"), true}});
    rig.fillMuseum(3);
    Tavlen::MuseumModeView& mode = museumModeShown(rig);
    ASSERT_TRUE(rig.spin([&] { return rig.museum().phase() == MuseumBrowserPhase::loaded(); }));
    EXPECT_TRUE(rig.museum().showsNSFW());
    ASSERT_FALSE(rig.fixture.museumPaging->pageQueries().isEmpty());
    // The first page query already includes NSFW skins, so the setting was read before appeared()
    // started the load.
    EXPECT_TRUE(rig.fixture.museumPaging->pageQueries().first().includeNSFW()) << "set before appeared()";

    rig.fixture.defaults.set(QStringLiteral("museumShowsNSFW"), false);
    // While the museum is shown, a changed default reaches the model at once.
    EXPECT_FALSE(rig.museum().showsNSFW());
    rig.view->setSource(SkinsSource::library);
    EXPECT_FALSE(mode.isOnScreen());
    rig.fixture.defaults.set(QStringLiteral("museumShowsNSFW"), true);
    // While it is hidden, the model keeps its old value.
    EXPECT_FALSE(rig.museum().showsNSFW()) << "not followed while hidden";
    rig.view->setSource(SkinsSource::museum);
    // Showing the museum again picks up the stored value.
    ASSERT_TRUE(rig.spin([&] { return rig.museum().showsNSFW(); }));
}

TEST(MuseumMode, ChoosesTheContentByPhase)
{
    SkinsWindowRig rig;
    // Closing the page gate holds back the first page, so the loading view stays up.
    rig.fixture.museumPaging->gate(SkinBrowserTestSupport::FakeMuseumPaging::Requirement::page).close();
    // With no skins in the museum, the loaded page is empty.
    rig.fillMuseum(0);
    Tavlen::MuseumModeView& mode = museumModeShown(rig);
    Tavlen::MuseumStatusView& status = mode.statusView();
    EXPECT_EQ(status.content(), &status.loading());
    EXPECT_EQ(status.loading().label(), QStringLiteral("Loading the Skin Museum\u2026"));
    rig.fixture.museumPaging->gate(SkinBrowserTestSupport::FakeMuseumPaging::Requirement::page).open();
    ASSERT_TRUE(rig.spin([&] { return rig.museum().phase() == MuseumBrowserPhase::loaded(); }));
    // A search made only of spaces counts as no search, so the notice is the one for an empty
    // museum.
    rig.museum().setSearchText(QStringLiteral("   "));
    ASSERT_EQ(status.content(), &status.notice());
    EXPECT_EQ(status.notice().title(), QStringLiteral("No skins"));
    EXPECT_EQ(status.notice().symbol(), QStringLiteral("square.grid.2x2"));
    rig.museum().setSearchText(QStringLiteral("a"));
    // A real search term is named in the title, in curly quotes.
    EXPECT_EQ(status.notice().title(), QStringLiteral("No results for \u201Ca\u201D"));

    // offline("Offline"): the notice with the message; Retry reloads into the spinner.
    rig.fixture.museumPaging->pages = {};
    // With the pages cleared, the current query fails. The reload may end in either the failed or
    // the offline phase, and both are accepted.
    rig.fixture.museumPaging->setError(rig.museum().query(), std::make_exception_ptr(std::runtime_error("x")));
    rig.museum().reload();
    ASSERT_TRUE(rig.spin([&] {
        return rig.museum().phase().kind == MuseumBrowserPhase::Kind::failed
               || rig.museum().phase().kind == MuseumBrowserPhase::Kind::offline;
    }));
    const bool offline = rig.museum().phase().kind == MuseumBrowserPhase::Kind::offline;
    // The title depends on which of the two phases the error produced; the description is that
    // phase's message.
    EXPECT_EQ(status.notice().title(), offline ? QStringLiteral("The Skin Museum can't be reached")
                                               : QStringLiteral("The Skin Museum failed to load"));
    EXPECT_EQ(status.notice().description(), rig.museum().phase().message);
    // The gate is closed before Retry, so the loading view can be seen before any page arrives.
    rig.fixture.museumPaging->gate(SkinBrowserTestSupport::FakeMuseumPaging::Requirement::page).close();
    status.notice().findChild<QPushButton*>(QStringLiteral("skins.museum.retry"))->click();
    EXPECT_EQ(status.content(), &status.loading());
    rig.fixture.museumPaging->gate(SkinBrowserTestSupport::FakeMuseumPaging::Requirement::page).open();

    // Return in the search field reloads at once.
    rig.fillMuseum(2);
    // Clearing the stored page and the call log means any page counted afterwards came from the
    // Return key.
    rig.fixture.museumPaging->clearPage(rig.museum().query());
    rig.fixture.museumPaging->clearCalls();
    EXPECT_EQ(mode.searchField().placeholderText(), QStringLiteral("Search the Winamp Skin Museum"));
    QTest::keyClick(&mode.searchField(), Qt::Key_Return);
    ASSERT_TRUE(rig.spin([&] { return rig.fixture.museumPaging->pageCount() >= 1; }));
}

TEST(MuseumMode, StatusBarNamesTheServiceAndTheCachedNote)
{
    // A US English default locale makes 12345 format as 12,345.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString host = SkinMuseum::MuseumClient::defaultEndpoint().host();
    EXPECT_EQ(Tavlen::MuseumModeView::sourceLine(host, 12345),
              QStringLiteral("Skins from ") + host + QStringLiteral(" \u00B7 12,345 skins"));
    // Without a total, the line names only the host.
    EXPECT_EQ(Tavlen::MuseumModeView::sourceLine(host, std::nullopt), QStringLiteral("Skins from ") + host);

    SkinsWindowRig rig;
    rig.fillMuseum(3, 12345);
    Tavlen::MuseumModeView& mode = museumModeShown(rig);
    ASSERT_TRUE(rig.spin([&] { return rig.museum().total() == 12345; }));
    auto* source = mode.findChild<QLabel*>(QStringLiteral("skins.museum.status.source"));
    EXPECT_EQ(source->text(), QStringLiteral("Skins from ") + host + QStringLiteral(" \u00B7 12,345 skins"));
    // The cached note is not visible for this page.
    EXPECT_FALSE(mode.findChild<QLabel*>(QStringLiteral("skins.museum.status.cached"))->isVisibleTo(&mode));
    EXPECT_NE(mode.findChild<QWidget*>(QStringLiteral("skins.museum.status")), nullptr);
    EXPECT_NE(mode.findChild<QAction*>(QStringLiteral("skins.museum.refresh")), nullptr);
}

TEST(MuseumMode, FolderPromptFollowsTheSkinsFolderWithoutAReload)
{
    // With no skins folder, the prompt shows once the page has loaded.
    SkinsWindowRig rig({}, false);
    rig.fillMuseum(2);
    Tavlen::MuseumModeView& mode = museumModeShown(rig);
    ASSERT_TRUE(rig.spin([&] { return rig.museum().phase() == MuseumBrowserPhase::loaded(); }));
    QWidget& prompt = mode.statusView().folderPrompt();
    EXPECT_TRUE(prompt.isVisibleTo(&mode));
    auto* choose = prompt.findChild<QPushButton*>(QStringLiteral("skins.museum.chooseFolder"));
    EXPECT_EQ(choose->text(), QStringLiteral("Choose Skins Folder\u2026"));
    // Records the pages fetched so far, to show later that choosing a folder does not reload.
    const int pages = rig.fixture.museumPaging->pageCount();
    choose->click();
    ASSERT_EQ(rig.fixture.panels->pending(), 1);
    // The folder must exist before the panel answers with it.
    QDir().mkpath(rig.skinsFolder());
    rig.fixture.panels->answer(QStringList{rig.skinsFolder()});
    ASSERT_TRUE(rig.spin([&] { return !prompt.isVisibleTo(&mode); }));
    // The prompt hides without any further page request.
    EXPECT_EQ(rig.fixture.museumPaging->pageCount(), pages);
}
