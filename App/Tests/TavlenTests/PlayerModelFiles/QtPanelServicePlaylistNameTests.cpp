// The playlist name prompt of the panel service, offscreen.
#include "QtPanelService.h"

#include "MusicBackendKitTestSupport/TaskProbe.h"
#include "TestSupport/RunTask.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>

#include <gtest/gtest.h>

using MusicBackendKitTestSupport::TaskProbe;

namespace {

// Returns the first visible input dialog among the top-level widgets, or null if none is shown.
QInputDialog* shownPlaylistNameDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QInputDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// Answers the playlist-name prompt with the typed text, by Save or by Cancel. The bracketed
// strings tell a missing dialog or an unfinished task apart from a real empty answer.
std::optional<QString> answeredPlaylistName(const QString& typed, bool save)
{
    Tavlen::QtPanelService panels;
    TaskProbe<std::optional<QString>> probe(panels.askPlaylistName(QStringLiteral("New Playlist")));
    // Runs pending events so the prompt's task can show its dialog before it is looked up.
    TestSupport::runPending();
    QInputDialog* dialog = shownPlaylistNameDialog();
    if (!dialog)
        return QStringLiteral("<no dialog>");
    dialog->setTextValue(typed);
    if (save)
        dialog->accept();
    else
        dialog->reject();
    // The task must finish once the dialog is closed; otherwise there is no value to read.
    if (!probe.finish())
        return QStringLiteral("<no answer>");
    return probe.value();
}

} // namespace

// The prompt's title, label, buttons and placeholder, with the default name filled in.
TEST(QtPanelServicePlaylistNameTest, ThePromptShowsItsTextsAndTheDefaultName)
{
    Tavlen::QtPanelService panels;
    TaskProbe<std::optional<QString>> probe(panels.askPlaylistName(QStringLiteral("New Playlist")));
    TestSupport::runPending();
    QInputDialog* dialog = shownPlaylistNameDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Save Queue as Playlist"));
    EXPECT_EQ(dialog->labelText(), QStringLiteral("The queue is saved as a new playlist in Music Assistant."));
    EXPECT_EQ(dialog->okButtonText(), QStringLiteral("Save"));
    EXPECT_EQ(dialog->cancelButtonText(), QStringLiteral("Cancel"));
    EXPECT_EQ(dialog->textValue(), QStringLiteral("New Playlist"));
    ASSERT_NE(dialog->findChild<QLineEdit*>(), nullptr);
    EXPECT_EQ(dialog->findChild<QLineEdit*>()->placeholderText(), QStringLiteral("Playlist name"));
    dialog->reject();
    ASSERT_TRUE(probe.finish());
}

TEST(QtPanelServicePlaylistNameTest, TheNameIsTrimmedAndAnEmptyOneOrACancelIsNone)
{
    // The saved name is trimmed of spaces and newlines. A whitespace-only name and a cancel both
    // give no name.
    EXPECT_EQ(answeredPlaylistName(QStringLiteral("  Mix \n"), true), QStringLiteral("Mix"));
    EXPECT_EQ(answeredPlaylistName(QStringLiteral("   "), true), std::nullopt);
    EXPECT_EQ(answeredPlaylistName(QStringLiteral("Mix"), false), std::nullopt);
}
