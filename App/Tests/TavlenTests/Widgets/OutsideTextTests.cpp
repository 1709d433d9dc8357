// Outside text (server errors, recommendation rows, paths, update details) through each place
// that shows it in a label, a tool tip, a menu or a message box: every hostile string shows as
// written. A label proves it by Qt::PlainText and the literal text; a part that reads markup (a
// tool tip, a message box's informative text) by holding the plain-text form
// (Qt::convertFromPlainText), which it renders back to the literal and never reads as markup.
// One fixture per place, each as small as the place allows.
#include "LibraryWindow/LibrarySidebarModel.h"
#include "LibraryWindow/LibrarySidebarRules.h"
#include "LibraryWindow/PlaylistEditBar.h"
#include "LibraryWindow/PlaylistMessageBar.h"
#include "Settings/LibrarySettingsView.h"
#include "Settings/PathLabel.h"
#include "Settings/SettingsTesting.h"
#include "Shell/ShellRig.h"
#include "Shell/Welcome/WelcomeView.h"
#include "Shell/Welcome/WelcomeWindowController.h"
#include "Shell/Updates/QtUpdatePrompts.h"
#include "Widgets/ElidedLabel.h"
#include "Widgets/MenuBuilder.h"
#include "Widgets/MenuEntry.h"
#include "FolderBackendKit/FolderBackend.h"
#include "FolderBackendKit/FolderSettingsModel.h"
#include "FolderBackendKitTestSupport/MusicFolderTree.h"
#include "LibraryBrowser/PagedList.h"
#include "LibraryBrowser/PlaylistEditor.h"
#include "LibraryBrowser/PlaylistsModel.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "MusicBackendKit/RecommendationRow.h"
#include "MusicBackendKitTestSupport/FakeMusicBackend.h"
#include "Support/InMemoryDefaults.h"
#include "Support/ManualClock.h"
#include "TestSupport/RunTask.h"
#include "TavlenTestSupport/SettingsFixture.h"
#include "TavlenTestSupport/SettleViews.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QHelpEvent>
#include <QPushButton>
#include <QTextDocument> // Qt::convertFromPlainText
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using LibraryBrowser::PagedList;
using LibraryBrowser::PlaylistEditor;
using LibraryBrowser::PlaylistsModel;
using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::LibraryPlaylist;
using MusicBackendKit::LibraryTrack;
using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;
using MusicBackendKit::MusicBackendError;
using MusicBackendKit::PlaylistEditing;
using MusicBackendKit::RecommendationRow;
using MusicBackendKitTestSupport::FakeMusicBackend;

namespace {

using namespace std::chrono_literals;

// A local image the document loader would read without a bound, markup, and an entity.
const QStringList outsideTextHostile{
    QStringLiteral("<img src=\"/dev/zero\">"),
    QStringLiteral("<b>x</b>"),
    QStringLiteral("&amp;"),
};

// One part of a place as it shows a string.
struct OutsideTextShown {
    enum class Kind { label, markup };
    const char* part;
    Kind kind;
    QString literal;                       // the whole text the place was asked to show
    QString shown;                         // the label's text, or the markup it renders
    Qt::TextFormat format = Qt::PlainText; // labels only
};

OutsideTextShown outsideTextLabel(const char* part, const QString& literal, const QLabel& label)
{
    return {part, OutsideTextShown::Kind::label, literal, label.text(), label.textFormat()};
}

OutsideTextShown outsideTextMarkup(const char* part, const QString& literal, const QString& markup)
{
    return {part, OutsideTextShown::Kind::markup, literal, markup};
}

struct OutsideTextPlace {
    const char* id;
    std::function<QList<OutsideTextShown>(const QString& text)> show;
};

void PrintTo(const OutsideTextPlace& place, std::ostream* out)
{
    *out << place.id;
}

std::shared_ptr<FakeMusicBackend> outsideTextBackend()
{
    return std::make_shared<FakeMusicBackend>("fake", "Fake",
                                              BackendCapabilities::playlists | BackendCapabilities::playlistEditing);
}

LibraryPlaylist outsideTextPlaylist()
{
    LibraryPlaylist playlist;
    playlist.id = MediaID(MediaKind::playlist, QStringLiteral("7"));
    playlist.name = QStringLiteral("Road Trip");
    playlist.editing = PlaylistEditing::of(
        {PlaylistEditing::addRemove, PlaylistEditing::reorder, PlaylistEditing::rename, PlaylistEditing::delete_});
    return playlist;
}

// Library window: a refused rename's server text in the playlists' message bar.
QList<OutsideTextShown> outsideTextMessageBar(const QString& text)
{
    const auto fake = outsideTextBackend();
    Support::InMemoryDefaults defaults;
    auto model = std::make_shared<PlaylistsModel>(fake, std::make_shared<PagedList<LibraryPlaylist>>(100, 10), defaults);
    Tavlen::PlaylistMessageBar bar;
    bar.setModel(model);
    fake->fail(FakeMusicBackend::Operation::renamePlaylist, MusicBackendError::forbidden(text));
    TestSupport::runTask(model->rename(outsideTextPlaylist(), QStringLiteral("Mix")));
    const QString message = model->message().value_or(QString());
    const auto* label = bar.findChild<QLabel*>(QStringLiteral("library.playlists.message.text"));
    return {outsideTextLabel("text", message, *label), outsideTextMarkup("tool tip", message, label->toolTip())};
}

// Library window: a refused removal's server text in the playlist editor's bar.
QList<OutsideTextShown> outsideTextEditBar(const QString& text)
{
    const auto fake = outsideTextBackend();
    Support::ManualClock clock;
    auto editor = std::make_shared<PlaylistEditor>(fake, 2000ms, clock);
    const LibraryPlaylist playlist = outsideTextPlaylist();
    QList<LibraryTrack> rows;
    for (const char* raw : {"a", "b", "c"}) {
        LibraryTrack track;
        track.id = MediaID(MediaKind::track, QString::fromLatin1(raw));
        track.title = QString::fromLatin1(raw);
        track.playlistPosition = rows.size() + 1;
        rows << track;
    }
    fake->library.playlistTracks[playlist.id] = rows;
    editor->open(playlist, rows);
    Tavlen::PlaylistEditBar bar;
    bar.setEditor(editor);
    fake->fail(FakeMusicBackend::Operation::remove, MusicBackendError::backend(text), FakeMusicBackend::Times::always);
    EXPECT_TRUE(editor->remove(QList<PlaylistEditor::IndexedID>{PlaylistEditor::IndexedID(1, rows.at(1).id)}));
    TavlenTestSupport::settleViews();
    const QString error = editor->error().value_or(QString());
    const auto* label = bar.findChild<QLabel*>(QStringLiteral("library.playlist.editBar.error"));
    return {outsideTextLabel("error", error, *label), outsideTextMarkup("tool tip", error, label->toolTip())};
}

// Library window: a recommendation row's provider name, else its subtitle, as the sidebar's tool tip.
QList<OutsideTextShown> outsideTextSidebar(const QString& text)
{
    const auto row = [](const char* item, std::optional<QString> subtitle, std::optional<QString> providerName) {
        return RecommendationRow(QStringLiteral("provider"), QString::fromLatin1(item), QStringLiteral("Row"),
                                 std::move(subtitle), std::nullopt, true, RecommendationRow::Kind::shelf,
                                 std::move(providerName));
    };
    Tavlen::LibrarySidebarModel model;
    model.setEntries({Tavlen::LibrarySidebarRules::recommendationEntry(row("a", QStringLiteral("Sub"), text)),
                      Tavlen::LibrarySidebarRules::recommendationEntry(row("b", text, std::nullopt))});
    return {outsideTextMarkup("provider name", text, model.index(0).data(Qt::ToolTipRole).toString()),
            outsideTextMarkup("subtitle", text, model.index(1).data(Qt::ToolTipRole).toString())};
}

// Library window menus: an entry's tool tip (a playlist's refusal from the server).
QList<OutsideTextShown> outsideTextMenu(const QString& text)
{
    Tavlen::MenuEntry rename = Tavlen::MenuEntry::item(QStringLiteral("Rename…"), {}, false);
    rename.tooltip = text;
    Tavlen::MenuEntry submenu = Tavlen::MenuEntry::menu(QStringLiteral("Add to Playlist"), {rename});
    submenu.tooltip = text;
    const std::unique_ptr<QMenu> menu(Tavlen::MenuBuilder::build({rename, submenu}, nullptr));
    const QList<QAction*> actions = menu->actions();
    return {outsideTextMarkup("action", text, actions.at(0)->toolTip()),
            outsideTextMarkup("submenu", text, actions.at(1)->menu()->toolTip())};
}

// Library window: a title too long for the detail column, whole in the tool tip its label shows.
QList<OutsideTextShown> outsideTextElidedTitle(const QString& text)
{
    Tavlen::ElidedLabel label;
    const QString title = text + QStringLiteral(" and a title far longer than the column it is given");
    label.setText(title);
    label.resize(60, 20);
    label.show();
    QHelpEvent hover(QEvent::ToolTip, QPoint(5, 5), label.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&label, &hover);
    const QString tip = QToolTip::text();
    QToolTip::hideText();
    return {outsideTextLabel("text", title, label), outsideTextMarkup("tool tip", title, tip)};
}

// Settings: a chosen folder's path, elided in the label and whole in the tool tip.
QList<OutsideTextShown> outsideTextPathLabel(const QString& text)
{
    Tavlen::PathLabel label;
    label.resize(4000, 30);
    const QString path = QStringLiteral("/home/me/") + text;
    label.setPath(path);
    return {outsideTextLabel("text", path, label), outsideTextMarkup("tool tip", path, label.toolTip())};
}

// Welcome window: the music folder the user chose, whose name is the text, as the tool tip of its
// label (the label itself, plain and elided to its width, is the welcome window's own test).
QList<OutsideTextShown> outsideTextWelcomeFolder(const QString& text)
{
    ShellTesting::ShellRig rig({{"firstRunVersion", qint64(1)}});
    rig.panelAnswer = rig.temporary.filePath(QStringLiteral("music/") + text);
    EXPECT_TRUE(QDir().mkpath(*rig.panelAnswer));
    rig.delegate->welcome().show(false);
    auto* choose = rig.delegate->welcome().view()->findChild<QPushButton*>(QStringLiteral("welcome.music.choose"));
    choose->click();
    const auto* folder = rig.delegate->welcome().view()->findChild<QLabel*>(QStringLiteral("welcome.music.folder"));
    return {outsideTextMarkup("tool tip", *rig.panelAnswer, folder->toolTip())};
}

// Settings: the music folder, whose name is the text, in the question before its index is cleared.
QList<OutsideTextShown> outsideTextClearFolder(const QString& text)
{
    TavlenTestSupport::SettingsFixture fixture;
    const QString music = fixture.folder(text);
    EXPECT_TRUE(FolderBackendKitTestSupport::MusicFolderTree::build(music, {"A/Album/a.mp3"}));
    fixture.folderSettings->choose(music);
    auto* view = new Tavlen::LibrarySettingsView(*fixture.folderSettings, *fixture.sources, *fixture.fallback,
                                                 fixture.selection.get(), *fixture.panels, fixture.defaults);
    SettingsTesting::SettingsHost host(view);
    TestSupport::runTask(fixture.folderSettings->waitForPending());
    TestSupport::runTask(fixture.folderBackend->waitForIndexing({}));
    SettingsTesting::SettingsHost::settle();
    EXPECT_TRUE(fixture.folderSettings->holdsIndex());
    host.find<QPushButton>(QStringLiteral("library.clear"))->click();
    QMessageBox* box = view->clearConfirmation();
    if (!box) {
        ADD_FAILURE() << "no question was asked";
        return {};
    }
    const auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    const QString sentence = QStringLiteral("Tavlen forgets \u201C") + music
        + QStringLiteral("\u201D and deletes its index. The music files stay where they are.");
    QList<OutsideTextShown> shown{outsideTextMarkup("informative text", sentence, informative->text())};
    box->reject();
    SettingsTesting::SettingsHost::settle();
    return shown;
}

// Runs `prompt`, which shows a modal message box, and reads the box's two texts while it is up.
QList<OutsideTextShown> outsideTextMessageBox(const std::function<void()>& prompt, const QString& message,
                                              const QString& detail)
{
    QList<OutsideTextShown> shown;
    QTimer reader;
    reader.setInterval(0);
    QObject::connect(&reader, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        reader.stop();
        const auto* main = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        const auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        if (main)
            shown << outsideTextLabel("text", message, *main);
        if (informative)
            shown << outsideTextMarkup("informative text", detail, informative->text());
        box->done(QMessageBox::Cancel);
    });
    reader.start();
    prompt();
    EXPECT_EQ(shown.size(), 2) << "both labels of the box were found";
    return shown;
}

// Updates: a failure's description (outside text) under the message.
QList<OutsideTextShown> outsideTextUpdateTell(const QString& text)
{
    Tavlen::QtUpdatePrompts prompts;
    return outsideTextMessageBox([&] { prompts.tell(text, text); }, text, text);
}

// Updates: the offered version, as the feed gave it.
QList<OutsideTextShown> outsideTextUpdateOffer(const QString& text)
{
    Tavlen::QtUpdatePrompts prompts;
    return outsideTextMessageBox([&] { prompts.offerUpdate(text, QStringLiteral("1.0")); },
                                 QStringLiteral("A new version of Tavlen is available."),
                                 QStringLiteral("Tavlen %1 is available; you have 1.0.").arg(text));
}

class OutsideText : public testing::TestWithParam<OutsideTextPlace> {
protected:
    void TearDown() override { TavlenTestSupport::settleViews(); }
};

} // namespace

TEST_P(OutsideText, ShowsAsWritten)
{
    for (const QString& text : outsideTextHostile) {
        SCOPED_TRACE(text.toStdString());
        const QList<OutsideTextShown> shown = GetParam().show(text);
        ASSERT_FALSE(shown.isEmpty());
        bool carriesText = false;
        for (const OutsideTextShown& each : shown) {
            SCOPED_TRACE(each.part);
            carriesText = carriesText || each.literal.contains(text);
            if (each.kind == OutsideTextShown::Kind::label) {
                EXPECT_EQ(each.format, Qt::PlainText);
                EXPECT_EQ(each.shown.toStdString(), each.literal.toStdString());
                continue;
            }
            EXPECT_EQ(each.shown.toStdString(),
                      Qt::convertFromPlainText(each.literal, Qt::WhiteSpaceNormal).toStdString());
        }
        EXPECT_TRUE(carriesText) << "the place was given the hostile string";
    }
}

INSTANTIATE_TEST_SUITE_P(Places, OutsideText,
                         testing::Values(OutsideTextPlace{"libraryPlaylistMessageBar", outsideTextMessageBar},
                                         OutsideTextPlace{"libraryPlaylistEditBar", outsideTextEditBar},
                                         OutsideTextPlace{"librarySidebarRecommendation", outsideTextSidebar},
                                         OutsideTextPlace{"libraryMenuEntry", outsideTextMenu},
                                         OutsideTextPlace{"libraryElidedTitle", outsideTextElidedTitle},
                                         OutsideTextPlace{"settingsPathLabel", outsideTextPathLabel},
                                         OutsideTextPlace{"welcomeMusicFolder", outsideTextWelcomeFolder},
                                         OutsideTextPlace{"settingsClearFolder", outsideTextClearFolder},
                                         OutsideTextPlace{"updateFailure", outsideTextUpdateTell},
                                         OutsideTextPlace{"updateOffer", outsideTextUpdateOffer}),
                         [](const testing::TestParamInfo<OutsideTextPlace>& info) {
                             return std::string(info.param.id);
                         });
