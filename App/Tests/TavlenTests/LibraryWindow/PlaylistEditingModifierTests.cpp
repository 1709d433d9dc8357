// Playlist management dialogs of the library window over the real playlists model and the fake
// Music Assistant backend: the name sheet alone (titles, pre-fill, trimming, blank names, Return
// and Escape), the window's presentation of it (create, create with items, rename, replacement by
// another request, clearing on every close), the delete confirmation (a long name cut in its
// title), the "Delete Playlist" action with its Ctrl+Backspace shortcut (and a focused search
// field keeping that key), and a source switch with a dialog open.
#include "LibraryWindow/LibraryWindowView.h"
#include "LibraryWindow/PlaylistEditingModifier.h"
#include "LibraryWindow/PlaylistNameSheet.h"
#include "Widgets/DialogFit.h"
#include "LibraryBrowser/LibraryBrowserModel.h"
#include "LibraryBrowser/PlaylistsModel.h"
#include "TavlenTestSupport/PlayerModelFixture.h"
#include "TavlenTestSupport/RealLibraryObjects.h"
#include "TavlenTestSupport/SettleViews.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using LibraryBrowser::LibraryBrowserModel;
using LibraryBrowser::PlaylistsModel;
using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::LibraryPlaylist;
using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;
using MusicBackendKit::PlaylistEditing;
using MusicBackendKit::PlaylistSource;
using MusicBackendKitTestSupport::FakeMusicBackend;
using Tavlen::LibraryWindowView;
using Tavlen::PlaylistEditingModifier;
using Tavlen::PlaylistNameSheet;
using TavlenTestSupport::PlayerModelFixture;
using PlaylistEditingOp = FakeMusicBackend::Operation;

namespace {

// The flag only decides whether playlistEditing is offered; the other capabilities are always
// present. The harness passes false to build a backend that cannot edit playlists.
BackendCapabilities playlistEditingCapabilities(bool editing = true)
{
    auto capabilities = BackendCapabilities::remoteOutputs | BackendCapabilities::favorites
                        | BackendCapabilities::playlists | BackendCapabilities::radio | BackendCapabilities::search;
    if (editing)
        capabilities = capabilities | BackendCapabilities::playlistEditing;
    return capabilities;
}

// By default a playlist can be renamed, deleted and have items added or removed, and isEditable is
// set. "Mix" in the harness passes rename alone, which is what makes it not deletable.
LibraryPlaylist playlistEditingPlaylist(const QString& raw, const QString& name,
                                        PlaylistEditing editing = PlaylistEditing::of(
                                            {PlaylistEditing::rename, PlaylistEditing::delete_, PlaylistEditing::addRemove}))
{
    LibraryPlaylist playlist;
    playlist.id = MediaID(MediaKind::playlist, raw);
    playlist.name = name;
    playlist.editing = editing;
    playlist.isEditable = true;
    return playlist;
}

// The window over the player model's fakes, "Road Trip" (1) and "Mix" (2, not deletable) served by
// Music Assistant.
struct PlaylistEditingHarness {
    // Members are initialised in declaration order: roadTrip and mix first, then the fixture f,
    // then library from prepared(f). The fixture therefore exists before library is built from it,
    // and both playlists exist before the body stores them in the fake.
    explicit PlaylistEditingHarness(bool editing = true)
        : f(QVariantMap(), playlistEditingCapabilities(editing)), library(prepared(f))
    {
        // The playlists are stored in the fake and the views are settled before the window view is
        // built.
        f.musicAssistant->library.playlists = {roadTrip, mix};
        TavlenTestSupport::settleViews();
        view = new LibraryWindowView(*f.model, *library.fallback, library.environment());
        host.setCentralWidget(view);
        host.resize(960, 600);
        host.show();
        // Making the host the active window lets actions with a window-wide shortcut context, such
        // as Ctrl+Backspace for delete, respond to key presses in the tests.
        QApplication::setActiveWindow(&host);
        TavlenTestSupport::settleViews();
    }
    // Closing the window and settling before the members are destroyed lets whatever the close
    // sets off run while the fixture and library objects still exist.
    ~PlaylistEditingHarness()
    {
        host.close();
        TavlenTestSupport::settleViews();
    }
    // This is static so it can run in the member initialiser list: it settles pending view work
    // and passes the same fixture on to build the library objects.
    static PlayerModelFixture& prepared(PlayerModelFixture& fixture)
    {
        TavlenTestSupport::settleViews();
        return fixture;
    }
    LibraryBrowserModel& model() const { return *view->model(); }
    PlaylistsModel& playlists() const { return *view->model()->playlistsModel(); }
    PlaylistEditingModifier& modifier() const { return *view->playlistEditing(); }
    // The one open name sheet among the window's children.
    PlaylistNameSheet* sheet() const
    {
        // Hidden sheets are skipped, so a closed sheet that has not been deleted yet is not
        // counted. A second visible sheet fails the test, and the last one found is returned.
        PlaylistNameSheet* found = nullptr;
        for (auto* sheet : view->findChildren<PlaylistNameSheet*>()) {
            if (sheet->isVisible()) {
                EXPECT_EQ(found, nullptr) << "two name sheets open";
                found = sheet;
            }
        }
        return found;
    }
    QMessageBox* confirmation() const
    {
        // Only a visible box with the confirmation's object name counts; nullptr means no
        // confirmation is showing.
        for (auto* box : view->findChildren<QMessageBox*>(QStringLiteral("library.playlist.deleteConfirmation")))
            if (box->isVisible())
                return box;
        return nullptr;
    }
    // Counts only calls made to the Music Assistant fake, which serves both playlists.
    qsizetype calls(PlaylistEditingOp op) const { return f.musicAssistant->callCount(op); }

    const LibraryPlaylist roadTrip = playlistEditingPlaylist("1", "Road Trip");
    const LibraryPlaylist mix = playlistEditingPlaylist("2", "Mix", PlaylistEditing::of({PlaylistEditing::rename}));
    PlayerModelFixture f;
    TavlenTestSupport::RealLibraryObjects library;
    QMainWindow host;
    LibraryWindowView* view = nullptr;
};

QLineEdit* playlistNameField(PlaylistNameSheet& sheet)
{
    // Lookups are by object name; a missing child gives nullptr, which the tests check before
    // using it.
    return sheet.findChild<QLineEdit*>(QStringLiteral("library.playlist.name"));
}

QPushButton* playlistNameButton(PlaylistNameSheet& sheet, const char* name)
{
    return sheet.findChild<QPushButton*>(QString::fromUtf8(name));
}

} // namespace

// The sheet alone -----------------------------------------------------------------------------------

TEST(PlaylistNameSheetTest, ShowsTheRequestAndCommitsTheTrimmedName)
{
    struct PlaylistNameSheetCase {
        const char* id;
        PlaylistsModel::NameSheet request;
        QString title, initial, confirm;
    };
    const LibraryPlaylist mix = playlistEditingPlaylist("2", "Mix");
    // A create request with no items gives the title "New Playlist", the same text pre-filled in
    // the field and a "Create" button. Renaming "Mix" pre-fills the current name and shows a
    // "Rename" button.
    for (const auto& c : {PlaylistNameSheetCase{"create", PlaylistsModel::NameSheet::create({}), "New Playlist",
                                                "New Playlist", "Create"},
                          PlaylistNameSheetCase{"rename", PlaylistsModel::NameSheet::rename(mix), "Rename Playlist",
                                                "Mix", "Rename"}}) {
        SCOPED_TRACE(c.id);
        // The sheet is built straight from the request value, without a window or model around it.
        PlaylistNameSheet sheet(c.request);
        QStringList committed;
        QObject::connect(&sheet, &PlaylistNameSheet::committed, [&](const QString& name) { committed << name; });
        sheet.show();
        auto* field = playlistNameField(sheet);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(sheet.findChild<QLabel*>(QStringLiteral("library.playlist.nameSheet.title"))->text(), c.title);
        EXPECT_EQ(field->text(), c.initial);
        // The whole pre-filled name starts out selected, so typing replaces it instead of adding
        // to it.
        EXPECT_EQ(field->selectedText(), c.initial);
        EXPECT_EQ(field->placeholderText(), QStringLiteral("Name"));
        EXPECT_GE(field->minimumWidth(), 280);
        EXPECT_EQ(playlistNameButton(sheet, "library.playlist.nameSheet.confirm")->text(), c.confirm);
        // Return at once commits the initial name.
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(committed, QStringList({c.initial}));
        // Committing also accepts the dialog, so its result is Accepted.
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
    }
}

TEST(PlaylistNameSheetTest, BlankNamesCannotBeCommittedAndNamesAreTrimmed)
{
    PlaylistNameSheet sheet(PlaylistsModel::NameSheet::create({}));
    // The sheet lives on the stack, so delete-on-close is kept off to stop closing it from
    // deleting a stack object.
    sheet.setAttribute(Qt::WA_DeleteOnClose, false);
    QStringList committed;
    QObject::connect(&sheet, &PlaylistNameSheet::committed, [&](const QString& name) { committed << name; });
    sheet.show();
    auto* field = playlistNameField(sheet);
    auto* confirm = playlistNameButton(sheet, "library.playlist.nameSheet.confirm");
    // Spaces alone count as blank: Confirm is disabled, and Return neither closes the sheet nor
    // commits.
    QTest::keyClicks(field, QStringLiteral("   "));
    EXPECT_FALSE(confirm->isEnabled());
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_TRUE(committed.isEmpty());
    // Newlines and tabs count as blank as well, and calling commit() directly is refused in the
    // same way as the button.
    field->setText(QStringLiteral(" \n\t "));
    EXPECT_FALSE(confirm->isEnabled());
    sheet.commit();
    EXPECT_TRUE(committed.isEmpty());

    // Only the ends are trimmed: the double space inside and the non-ASCII letters are kept, so
    // the commit is "Road  Trip é☃".
    field->setText(QStringLiteral("  Road  Trip \u00E9\u2603  "));
    EXPECT_TRUE(confirm->isEnabled());
    QTest::mouseClick(confirm, Qt::LeftButton);
    EXPECT_EQ(committed, QStringList({QStringLiteral("Road  Trip \u00E9\u2603")}));
    EXPECT_FALSE(sheet.isVisible());
}

TEST(PlaylistNameSheetTest, EscapeAndCancelRejectWithoutCommitting)
{
    // The same checks run once for Escape in the field and once for the Cancel button.
    for (const bool escape : {true, false}) {
        PlaylistNameSheet sheet(PlaylistsModel::NameSheet::create({}));
        // The sheet is a stack object, so delete-on-close is kept off here as well.
        sheet.setAttribute(Qt::WA_DeleteOnClose, false);
        bool committed = false;
        QObject::connect(&sheet, &PlaylistNameSheet::committed, [&] { committed = true; });
        sheet.show();
        if (escape)
            QTest::keyClick(playlistNameField(sheet), Qt::Key_Escape);
        else
            QTest::mouseClick(playlistNameButton(sheet, "library.playlist.nameSheet.cancel"), Qt::LeftButton);
        EXPECT_FALSE(sheet.isVisible()) << escape;
        EXPECT_EQ(sheet.result(), QDialog::Rejected);
        EXPECT_FALSE(committed);
    }
}

// Presented by the window ------------------------------------------------------------------------

TEST(PlaylistEditingModifierTest, NewPlaylistFromTheToolbarCreatesOnReturn)
{
    PlaylistEditingHarness h;
    // The "New Playlist" toolbar action is found by its object name in the window.
    auto* newPlaylist = h.view->findChild<QAction*>(QStringLiteral("library.playlists.new"));
    ASSERT_NE(newPlaylist, nullptr);
    newPlaylist->trigger();
    TavlenTestSupport::settleViews();
    ASSERT_NE(h.sheet(), nullptr);
    EXPECT_TRUE(h.sheet()->isModal());
    // While the sheet is open, the playlists model holds a create request whose identity is
    // "create".
    EXPECT_EQ(h.playlists().nameSheet()->id(), QStringLiteral("create"));
    // Return keeps the default "New Playlist" name. There are no items, so exactly one
    // createPlaylist call is made and no add call.
    QTest::keyClick(playlistNameField(*h.sheet()), Qt::Key_Return);
    TavlenTestSupport::settleViews();
    EXPECT_EQ(h.sheet(), nullptr);
    EXPECT_FALSE(h.playlists().nameSheet().has_value());
    const auto creates = h.f.musicAssistant->callsOf(PlaylistEditingOp::createPlaylist);
    ASSERT_EQ(creates.size(), 1);
    EXPECT_EQ(creates.first().arguments.value(0), QStringLiteral("New Playlist"));
    EXPECT_EQ(h.calls(PlaylistEditingOp::add), 0);
}

TEST(PlaylistEditingModifierTest, CreateWithItemsGoesToTheCreateAndAddAction)
{
    PlaylistEditingHarness h;
    const MediaID track(MediaKind::track, QStringLiteral("t1"));
    // A request with one track: committing must create the playlist and then add that track to it.
    h.playlists().askToCreate({track});
    TavlenTestSupport::settleViews();
    ASSERT_NE(h.sheet(), nullptr);
    auto* field = playlistNameField(*h.sheet());
    // The pre-filled text is selected so the typed name replaces it; the spaces typed around it
    // are trimmed before the name reaches the backend.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("  Road Trip  "));
    QTest::keyClick(field, Qt::Key_Return);
    // The backend calls are checked by waiting rather than right after the key, so the test polls
    // until the add call has been made.
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return h.calls(PlaylistEditingOp::add) == 1; }));
    const auto creates = h.f.musicAssistant->callsOf(PlaylistEditingOp::createPlaylist);
    ASSERT_EQ(creates.size(), 1);
    EXPECT_EQ(creates.first().arguments.value(0), QStringLiteral("Road Trip"));
    EXPECT_TRUE(h.f.musicAssistant->callsOf(PlaylistEditingOp::add).first().arguments.join(' ').contains("t1"));
    EXPECT_FALSE(h.playlists().nameSheet().has_value());
}

TEST(PlaylistEditingModifierTest, RenameCommitsAndEveryCloseClearsTheRequest)
{
    PlaylistEditingHarness h;
    // Rename starts from "Mix", which is not deletable but can still be renamed.
    h.playlists().askToRename(h.mix);
    TavlenTestSupport::settleViews();
    ASSERT_NE(h.sheet(), nullptr);
    EXPECT_EQ(playlistNameField(*h.sheet())->text(), QStringLiteral("Mix"));
    playlistNameField(*h.sheet())->setText(QStringLiteral("Mixtape"));
    QTest::mouseClick(playlistNameButton(*h.sheet(), "library.playlist.nameSheet.confirm"), Qt::LeftButton);
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return h.calls(PlaylistEditingOp::renamePlaylist) == 1; }));
    // The new name is the rename call's second argument.
    EXPECT_EQ(h.f.musicAssistant->callsOf(PlaylistEditingOp::renamePlaylist).first().arguments.value(1),
              QStringLiteral("Mixtape"));
    EXPECT_FALSE(h.playlists().nameSheet().has_value());

    // Escape, Cancel and the window's own close all clear the request and name nothing.
    for (int way = 0; way < 3; ++way) {
        // Three runs, each with a fresh create request closed a different way: Escape, the Cancel
        // button, and the sheet's own close(). Each must clear the request without creating
        // anything; the rename count stays at the one from above.
        h.playlists().askToCreate({});
        TavlenTestSupport::settleViews();
        ASSERT_NE(h.sheet(), nullptr) << way;
        if (way == 0)
            QTest::keyClick(playlistNameField(*h.sheet()), Qt::Key_Escape);
        else if (way == 1)
            QTest::mouseClick(playlistNameButton(*h.sheet(), "library.playlist.nameSheet.cancel"), Qt::LeftButton);
        else
            h.sheet()->close();
        TavlenTestSupport::settleViews();
        EXPECT_EQ(h.sheet(), nullptr) << way;
        EXPECT_FALSE(h.playlists().nameSheet().has_value()) << way;
    }
    EXPECT_EQ(h.calls(PlaylistEditingOp::createPlaylist), 0);
    EXPECT_EQ(h.calls(PlaylistEditingOp::renamePlaylist), 1);
}

TEST(PlaylistEditingModifierTest, ARequestOfAnotherIdentityReplacesTheSheet)
{
    PlaylistEditingHarness h;
    h.playlists().askToCreate({});
    TavlenTestSupport::settleViews();
    // A QPointer becomes null if the sheet is deleted, which keeps the later comparisons safe when
    // it has been replaced.
    const QPointer<PlaylistNameSheet> first = h.sheet();
    ASSERT_TRUE(first);
    playlistNameField(*first)->setText(QStringLiteral("typed"));
    // The same identity keeps the sheet and what was typed.
    h.playlists().askToCreate({MediaID(MediaKind::track, QStringLiteral("t"))});
    TavlenTestSupport::settleViews();
    EXPECT_EQ(h.sheet(), first.data());
    // A rename of "Road Trip" has a different identity, so it closes the old sheet and opens a new
    // one pre-filled with that name.
    h.playlists().askToRename(h.roadTrip);
    TavlenTestSupport::settleViews();
    ASSERT_NE(h.sheet(), nullptr);
    EXPECT_NE(h.sheet(), first.data());
    EXPECT_EQ(playlistNameField(*h.sheet())->text(), QStringLiteral("Road Trip"));
    // Replacing closed the old sheet without clearing the new request.
    EXPECT_EQ(h.playlists().nameSheet()->id(), QStringLiteral("rename:1"));
    // Cleared from elsewhere, the sheet closes.
    h.playlists().setNameSheet(std::nullopt);
    // Clearing the request through the model closes the sheet without committing, so neither a
    // create nor a rename reaches the backend.
    TavlenTestSupport::settleViews();
    EXPECT_EQ(h.sheet(), nullptr);
    EXPECT_EQ(h.calls(PlaylistEditingOp::createPlaylist) + h.calls(PlaylistEditingOp::renamePlaylist), 0);
}

// Delete confirmation --------------------------------------------------------------------------------

TEST(PlaylistEditingModifierTest, DeleteConfirmationDeletesOnlyOnDelete)
{
    PlaylistEditingHarness h;
    // Two runs, cancelled with Escape and then with the Cancel button. Each closes the box and
    // clears the model's pending delete, and neither deletes anything.
    for (int way = 0; way < 2; ++way) {
        h.playlists().setPendingDelete(h.roadTrip);
        TavlenTestSupport::settleViews();
        QMessageBox* box = h.confirmation();
        ASSERT_NE(box, nullptr) << way;
        // The question quotes the name in typographic quotes, and the informative text says the
        // playlist is removed from Music Assistant.
        EXPECT_EQ(box->text(), QStringLiteral("Delete \u201CRoad Trip\u201D?"));
        EXPECT_EQ(box->informativeText(),
                  QStringLiteral("This removes the playlist from Music Assistant for every app. Tracks stay in the library."));
        auto* cancel = box->findChild<QPushButton*>(QStringLiteral("library.playlist.delete.cancel"));
        ASSERT_NE(cancel, nullptr);
        if (way == 0)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            QTest::mouseClick(cancel, Qt::LeftButton);
        TavlenTestSupport::settleViews();
        EXPECT_EQ(h.confirmation(), nullptr) << way;
        EXPECT_FALSE(h.playlists().pendingDelete().has_value()) << way;
    }
    EXPECT_EQ(h.calls(PlaylistEditingOp::deletePlaylist), 0);

    // Only the Delete button acts. The pending delete is already cleared when the click returns,
    // before the backend call has been seen.
    h.playlists().setPendingDelete(h.roadTrip);
    TavlenTestSupport::settleViews();
    auto* remove = h.confirmation()->findChild<QPushButton*>(QStringLiteral("library.playlist.delete"));
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->text(), QStringLiteral("Delete"));
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_FALSE(h.playlists().pendingDelete().has_value());
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return h.calls(PlaylistEditingOp::deletePlaylist) == 1; }));
    // The joined arguments of the delete call must contain "1", the id of "Road Trip".
    EXPECT_TRUE(h.f.musicAssistant->callsOf(PlaylistEditingOp::deletePlaylist).first().arguments.join(' ').contains("1"));
    TavlenTestSupport::settleViews();
    EXPECT_EQ(h.confirmation(), nullptr);
}

// A server's playlist name of 400 characters: the box stays as wide as the screen allows at most,
// with its buttons inside it, and its title keeps the name's start and end, cut in its middle.
// The question inside the box holds the whole name.
TEST(PlaylistEditingModifierTest, ALongNameIsCutInTheMiddleOfTheDeleteTitleAndTheBoxFitsTheScreen)
{
    PlaylistEditingHarness h;
    QString name;
    // Numbered phrases are appended until the text reaches 400 characters. It is then cut to 399
    // and ends in 'Z', so the kept end of the title is a known, distinct letter.
    for (int part = 1; name.size() < 400; ++part)
        name += QStringLiteral("Songs for the long road %1 ").arg(part);
    name = name.left(399) + QLatin1Char('Z');
    ASSERT_EQ(name.size(), 400);
    h.playlists().setPendingDelete(playlistEditingPlaylist("3", name));
    TavlenTestSupport::settleViews();
    QMessageBox* box = h.confirmation();
    ASSERT_NE(box, nullptr);
    // The question inside the box holds the full, uncut name.
    EXPECT_EQ(box->text(), QStringLiteral("Delete \u201C") + name + QStringLiteral("\u201D?"));

    // The box may not be wider than the part of its screen that is available.
    EXPECT_LE(box->width(), box->screen()->availableGeometry().width());
    for (const char* id : {"library.playlist.delete", "library.playlist.delete.cancel"}) {
        const auto* button = box->findChild<QPushButton*>(QString::fromLatin1(id));
        ASSERT_NE(button, nullptr) << id;
        // Each button's rectangle, mapped into the box's coordinates, must lie wholly within the
        // box.
        EXPECT_TRUE(box->rect().contains(QRect(button->mapTo(box, QPoint(0, 0)), button->size())))
            << id << " lies outside the box";
    }

    const QString title = box->windowTitle();
    // The title must begin with the prefix and the name's first 20 characters, and end with its
    // last 20 characters and the suffix, with an ellipsis between them.
    const QString start = QStringLiteral("Delete \u201C") + name.left(20);
    const QString end = name.right(20) + QStringLiteral("\u201D?");
    EXPECT_TRUE(title.startsWith(start)) << title.toStdString();
    EXPECT_TRUE(title.endsWith(end)) << title.toStdString();
    const qsizetype cut = title.indexOf(QStringLiteral("\u2026"));
    ASSERT_GE(cut, 0) << title.toStdString();
    // About as much of the name before the cut as after it.
    const qsizetype before = cut - QStringLiteral("Delete \u201C").size();
    const qsizetype after = title.size() - cut - 1 - QStringLiteral("\u201D?").size();
    EXPECT_TRUE(before >= after / 2 && after >= before / 2) << before << " letters before the cut, " << after << " after";
    // The cut title must fit the box's width when measured in the box's font.
    EXPECT_LE(Tavlen::DialogFit::titleWidth(title, box->font()), box->width()) << "the title is cut short";
}

// The "Delete Playlist" action ---------------------------------------------------------------------

TEST(PlaylistEditingModifierTest, CtrlBackspaceAsksToDeleteTheSelectedDeletablePlaylist)
{
    PlaylistEditingHarness h;
    // The action belongs to the view's actions with a window-wide context, so Ctrl+Backspace
    // reaches it anywhere in the active window unless a focused widget takes the key first.
    QAction* action = h.modifier().deleteAction();
    EXPECT_EQ(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Backspace));
    EXPECT_EQ(action->shortcutContext(), Qt::WindowShortcut);
    EXPECT_TRUE(h.view->actions().contains(action));
    h.view->setFocus();

    // Nothing selected: nothing.
    EXPECT_FALSE(action->isEnabled());
    // With no playlist selected the action is disabled, and the key press sets no pending delete.
    QTest::keyClick(h.view, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_FALSE(h.playlists().pendingDelete().has_value());

    // Not deletable: nothing.
    h.model().select(h.mix);
    // "Mix" lacks the delete permission, so both the shortcut and a direct deleteSelected() call
    // leave nothing pending.
    TavlenTestSupport::settleViews();
    EXPECT_FALSE(action->isEnabled());
    h.modifier().deleteSelected();
    QTest::keyClick(h.view, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_FALSE(h.playlists().pendingDelete().has_value());

    h.model().select(h.roadTrip);
    TavlenTestSupport::settleViews();
    // The view is focused again before the key press, so a focused text field cannot take the key.
    h.view->setFocus();
    EXPECT_TRUE(action->isEnabled());
    QTest::keyClick(h.view, Qt::Key_Backspace, Qt::ControlModifier);
    ASSERT_TRUE(h.playlists().pendingDelete().has_value());
    // The pending delete is set at once; the confirmation box appears only after settling.
    EXPECT_EQ(h.playlists().pendingDelete()->id, h.roadTrip.id);
    TavlenTestSupport::settleViews();
    ASSERT_NE(h.confirmation(), nullptr);
    // Escape cancels the confirmation, so no delete call is ever made.
    QTest::keyClick(h.confirmation(), Qt::Key_Escape);
    TavlenTestSupport::settleViews();
    EXPECT_EQ(h.calls(PlaylistEditingOp::deletePlaylist), 0);
}

TEST(PlaylistEditingModifierTest, FocusedSearchFieldKeepsCtrlBackspaceForDeletingAWord)
{
    PlaylistEditingHarness h;
    h.model().select(h.roadTrip);
    TavlenTestSupport::settleViews();
    auto* search = h.view->findChild<QLineEdit*>(QStringLiteral("library.search"));
    ASSERT_NE(search, nullptr);
    search->setFocus();
    TavlenTestSupport::settleViews();
    ASSERT_TRUE(search->hasFocus());
    search->setText(QStringLiteral("road trip"));
    // The cursor is placed at 9, the end of "road trip", so Ctrl+Backspace deletes the word "trip"
    // and leaves "road ".
    search->setCursorPosition(9);
    QTest::keyClick(search, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(search->text(), QStringLiteral("road "));
    EXPECT_FALSE(h.playlists().pendingDelete().has_value());
    // While the search field has focus the delete action is disabled, even though a deletable
    // playlist is selected.
    EXPECT_FALSE(h.modifier().deleteAction()->isEnabled());
}

TEST(PlaylistEditingModifierTest, WithoutPlaylistEditingNothingCanBeDeleted)
{
    // Without the playlistEditing capability, selecting the deletable "Road Trip" still leaves the
    // action disabled, and deleteSelected() sets nothing pending.
    PlaylistEditingHarness h(false);
    h.model().select(h.roadTrip);
    TavlenTestSupport::settleViews();
    EXPECT_FALSE(h.modifier().deleteAction()->isEnabled());
    h.modifier().deleteSelected();
    EXPECT_FALSE(h.playlists().pendingDelete().has_value());
}

// Source switch ------------------------------------------------------------------------------------

TEST(PlaylistEditingModifierTest, SourceSwitchClosesTheDialogsWithoutActing)
{
    // Each run builds a fresh harness, once with a rename sheet open and once with a delete
    // confirmation open.
    for (const bool nameSheet : {true, false}) {
        SCOPED_TRACE(nameSheet ? "name sheet" : "delete confirmation");
        PlaylistEditingHarness h;
        // A reference to the old playlists model is kept so its requests can still be checked
        // after the view moves to a new model.
        const std::shared_ptr<PlaylistsModel> old = h.view->model()->playlistsModel();
        if (nameSheet)
            old->askToRename(h.roadTrip);
        else
            old->setPendingDelete(h.roadTrip);
        TavlenTestSupport::settleViews();
        ASSERT_TRUE(h.sheet() || h.confirmation());
        // Switching to the "folder" source gives the view a new playlists model. The open dialog
        // must close, both kinds of request on the old model must be cleared, and neither a rename
        // nor a delete may reach the backend.
        h.library.sources->select(QStringLiteral("folder"), false);
        TavlenTestSupport::settleViews();
        EXPECT_NE(h.view->model()->playlistsModel(), old);
        EXPECT_EQ(h.sheet(), nullptr);
        EXPECT_EQ(h.confirmation(), nullptr);
        EXPECT_FALSE(old->nameSheet().has_value());
        EXPECT_FALSE(old->pendingDelete().has_value());
        EXPECT_EQ(h.calls(PlaylistEditingOp::renamePlaylist) + h.calls(PlaylistEditingOp::deletePlaylist), 0);
    }
}
