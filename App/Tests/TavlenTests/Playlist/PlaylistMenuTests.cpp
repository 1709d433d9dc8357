// The playlist window's pop-up menus (sort, options) and the save-queue name prompt.
#include "PlaylistTestRig.h"

#include "AudioCore/Player/Player.h"
#include "MusicBackendKitTestSupport/TaskProbe.h"
#include "Playlist/ActionMenuItem.h"
#include "Playlist/PlaylistContextMenus.h"
#include "Widgets/SaveQueueSheet.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using MusicBackendKitTestSupport::TaskProbe;
using TavlenTests::PlaylistRig;

// The entries of a menu: titles, "-" for a separator.
QStringList playlistMenuTitles(const QMenu& menu)
{
    // Walks menu.actions() in order, so the list compares directly against an expected sequence
    // such as playlistSortTitles, with each separator written as "-".
    QStringList titles;
    for (const QAction* action : menu.actions())
        titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return titles;
}

// Separators are skipped, so the list has one flag per selectable entry: the sort menu's six
// actions give five flags, hence QList<bool>(5, …) in the tests.
QList<bool> playlistMenuEnabling(const QMenu& menu)
{
    QList<bool> enabled;
    for (const QAction* action : menu.actions())
        if (!action->isSeparator())
            enabled << action->isEnabled();
    return enabled;
}

// Returns the first action whose text matches exactly, or nullptr; the tests call trigger() on the
// result without checking it, so the title must exist in the menu.
QAction* playlistMenuEntry(const QMenu& menu, const QString& title)
{
    for (QAction* action : menu.actions())
        if (action->text() == title)
            return action;
    return nullptr;
}

// Closes the menu and lets it delete itself.
void playlistMenuClose(const QPointer<QMenu>& menu)
{
    if (menu)
        menu->close();
    // The menu sets WA_DeleteOnClose, so close() only posts a deferred delete; delivering
    // DeferredDelete events here deletes it now, which lets callers expect the QPointer to read
    // null afterwards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Six actions in the sort menu: five commands and one separator between the sorts and
// Reverse/Randomize.
const QStringList playlistSortTitles{"Sort List by Title", "Sort List by File Name", "Sort List by Path and File Name",
                                     "-", "Reverse List", "Randomize List"};

TEST(PlaylistMenuTest, TheSortMenuPopsUpAfterTheCallAndSortsTheLocalQueue)
{
    PlaylistRig r;
    r.player().enqueue({PlaylistRig::track("b"), PlaylistRig::track("C"), PlaylistRig::track("a")});
    // sort() returns the menu before it is visible; it pops up only once the event loop runs,
    // which the visibility checks before and after processEvents confirm.
    const QPointer<QMenu> menu = Tavlen::PlaylistContextMenus::sort(*r.model);
    ASSERT_TRUE(menu);
    EXPECT_FALSE(menu->isVisible());
    QCoreApplication::processEvents();
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(menu->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(playlistMenuTitles(*menu), playlistSortTitles);
    // All five commands are enabled and nothing is refused because the model still shows the local
    // queue.
    EXPECT_EQ(playlistMenuEnabling(*menu), QList<bool>(5, true));
    EXPECT_EQ(r.refusals, 0);
    for (const QAction* action : menu->actions())
        EXPECT_TRUE(action->isSeparator() || qobject_cast<const Tavlen::ActionMenuItem*>(action));

    // The title sort ignores case, so "b", "C", "a" become "a", "b", "C"; Reverse then flips
    // whatever order is current.
    playlistMenuEntry(*menu, "Sort List by Title")->trigger();
    EXPECT_EQ(r.queueTitles(), (QStringList{"a", "b", "C"}));
    playlistMenuEntry(*menu, "Reverse List")->trigger();
    EXPECT_EQ(r.queueTitles(), (QStringList{"C", "b", "a"}));

    // Chosen once a remote queue is shown: refused.
    r.model->setRemote(PlaylistRig::snapshot(2, std::nullopt));
    // The menu built for the local queue stays open, but its command checks the model when
    // triggered: one refusal is counted and the local queue keeps its order.
    playlistMenuEntry(*menu, "Sort List by File Name")->trigger();
    EXPECT_EQ(r.refusals, 1);
    EXPECT_EQ(r.queueTitles(), (QStringList{"C", "b", "a"}));

    playlistMenuClose(menu);
    // The QPointer reads null because closing let the menu delete itself.
    EXPECT_FALSE(menu);
}

TEST(PlaylistMenuTest, TheSortMenuOfARemoteQueueIsRefusedOnceAndDisabled)
{
    PlaylistRig r;
    r.model->setRemote(PlaylistRig::snapshot(2, std::nullopt));
    const QPointer<QMenu> menu = Tavlen::PlaylistContextMenus::sort(*r.model);
    // The refusal is counted once, while the menu is built; showing it does not count again, as
    // the later check of 1 shows.
    EXPECT_EQ(r.refusals, 1);
    QCoreApplication::processEvents();
    ASSERT_TRUE(menu);
    EXPECT_EQ(playlistMenuTitles(*menu), playlistSortTitles);
    // The same entries are listed but every command is disabled.
    EXPECT_EQ(playlistMenuEnabling(*menu), QList<bool>(5, false));
    EXPECT_EQ(r.refusals, 1);
    playlistMenuClose(menu);
}

TEST(PlaylistMenuTest, TheOptionsMenuRunsTheGivenAction)
{
    int generated = 0;
    // miscOptions wraps the given callable in its single entry; each trigger runs it once, as the
    // counter shows.
    const QPointer<QMenu> menu = Tavlen::PlaylistContextMenus::miscOptions([&generated] { ++generated; });
    QCoreApplication::processEvents();
    ASSERT_TRUE(menu);
    EXPECT_EQ(playlistMenuTitles(*menu), QStringList{"Generate HTML Playlist"});
    EXPECT_EQ(playlistMenuEnabling(*menu), QList<bool>{true});
    menu->actions().at(0)->trigger();
    EXPECT_EQ(generated, 1);
    playlistMenuClose(menu);
}

TEST(PlaylistMenuTest, AMenuClosedBeforeItShowsIsNotShown)
{
    // Deleting the menu before the event loop runs means the deferred pop-up must find nothing to
    // show, so no active pop-up widget remains.
    const QPointer<QMenu> menu = Tavlen::PlaylistContextMenus::popUp({std::nullopt}, true);
    ASSERT_TRUE(menu);
    delete menu.data();
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// Matches by objectName among all widgets and requires visibility, so a closed sheet that is still
// awaiting deletion is not picked up.
QDialog* shownSaveQueueSheet()
{
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(widget);
            dialog && dialog->isVisible() && dialog->objectName() == Tavlen::SaveQueueSheet::objectName())
            return dialog;
    return nullptr;
}

// Returns nullptr when no button has that text; saveQueueSheetAnswer relies on this for its
// "<close>" case.
QPushButton* saveQueueSheetButton(QDialog& dialog, const QString& text)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// Types `typed` and presses `button`; "<no sheet>" when none showed.
std::optional<QString> saveQueueSheetAnswer(const QString& typed, const QString& button)
{
    // askName returns a task that the probe holds; the sheet itself shows only after
    // processEvents.
    TaskProbe<std::optional<QString>> probe(Tavlen::SaveQueueSheet::askName(QStringLiteral("New Playlist")));
    QCoreApplication::processEvents();
    QDialog* dialog = shownSaveQueueSheet();
    if (!dialog)
        return QStringLiteral("<no sheet>");
    dialog->findChild<QLineEdit*>()->setText(typed);
    // A button text that matches nothing, such as "<close>", closes the dialog instead, which
    // tests closing the window without choosing a button.
    if (QPushButton* pressed = saveQueueSheetButton(*dialog, button))
        pressed->click();
    else
        dialog->close();
    // "<no answer>" separates a task that never finished from one that finished with std::nullopt.
    if (!probe.finish())
        return QStringLiteral("<no answer>");
    // Deletes the finished sheet before the next case opens a new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return probe.value();
}

TEST(SaveQueueSheetTest, TheAnswers)
{
    const struct {
        QString typed;
        QString button;
        std::optional<QString> answer;
    } cases[] = {
        {"   ", "Save", std::nullopt},
        {" Mix \n", "Save", "Mix"},
        {"Mix", "Cancel", std::nullopt},
        {"Mix", "<close>", std::nullopt},
        {"New Playlist", "Save", "New Playlist"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(saveQueueSheetAnswer(c.typed, c.button), c.answer) << c.typed.toStdString() << c.button.toStdString();
}

TEST(SaveQueueSheetTest, ItsTextsFieldAndButtons)
{
    // The prefilled name "Evening" is what Return saves when the field is left unchanged.
    TaskProbe<std::optional<QString>> probe(Tavlen::SaveQueueSheet::askName(QStringLiteral("Evening")));
    QCoreApplication::processEvents();
    QDialog* dialog = shownSaveQueueSheet();
    ASSERT_NE(dialog, nullptr);
    QStringList texts;
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_EQ(texts, (QStringList{"Save Queue as Playlist", "The queue is saved as a new playlist in Music Assistant."}));
    auto* field = dialog->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("Evening"));
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Playlist name"));
    EXPECT_EQ(field->size(), QSize(260, 24));
    // The field has focus, so the Return key sent below goes to it.
    EXPECT_EQ(dialog->focusWidget(), field);
    ASSERT_NE(saveQueueSheetButton(*dialog, "Save"), nullptr);
    ASSERT_NE(saveQueueSheetButton(*dialog, "Cancel"), nullptr);
    EXPECT_TRUE(saveQueueSheetButton(*dialog, "Save")->isDefault());
    // Return presses the default button.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers the key at once; the dialog turns Return into a click on its default Save
    // button, which finishes the task with the field's text.
    QCoreApplication::sendEvent(field, &enter);
    ASSERT_TRUE(probe.finish());
    EXPECT_EQ(probe.value(), QStringLiteral("Evening"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(SaveQueueSheetTest, ModalOnTheActiveWindowElseOnTheApplication)
{
    {
        // With no active window, the sheet has no parent and is application-modal.
        TaskProbe<std::optional<QString>> probe(Tavlen::SaveQueueSheet::askName({}));
        QCoreApplication::processEvents();
        QDialog* dialog = shownSaveQueueSheet();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(dialog->parentWidget(), nullptr);
        dialog->reject();
        ASSERT_TRUE(probe.finish());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Once a window is active, the sheet is parented to it and is modal only to that window.
    QWidget window;
    window.show();
    QApplication::setActiveWindow(&window);
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &window);
    TaskProbe<std::optional<QString>> probe(Tavlen::SaveQueueSheet::askName({}));
    QCoreApplication::processEvents();
    QDialog* dialog = shownSaveQueueSheet();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->parentWidget(), &window);
    dialog->reject();
    ASSERT_TRUE(probe.finish());
    // Rejecting the dialog counts as cancelling, so the answer is std::nullopt.
    EXPECT_EQ(probe.value(), std::nullopt);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
