// The dialogs as a window manager shows them: each belongs to the window it came from (its parent,
// so it is centred on that window and grouped with it), is wide enough for its whole title beside
// a title bar's icon and buttons and for each line of its text, and shows a path whole on one
// line, cut in the middle only when no box the screen allows would hold it. A title cut for a
// narrow screen is cut from the whole title at each show and stays readable. About shows the icon,
// the name, the version and a line of what Tavlen is.
#include "LibraryWindow/ConfirmationBox.h"
#include "Settings/LibrarySettingsView.h"
#include "Settings/SettingsTesting.h"
#include "Shell/DesktopWorkspace.h"
#include "Shell/Updates/QtUpdatePrompts.h"
#include "Widgets/DialogFit.h"

#include "FolderBackendKit/FolderBackend.h"
#include "FolderBackendKit/FolderSettingsModel.h"
#include "FolderBackendKitTestSupport/MusicFolderTree.h"
#include "TavlenTestSupport/SettingsFixture.h"
#include "TavlenTestSupport/SettleViews.h"
#include "TestSupport/RunTask.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

// The least room a title bar takes besides its title (a window manager's icon and three buttons).
constexpr int dialogFitTitleBarRoom = 100;

// A window the user works in, shown and active: the window dialogs come from.
struct DialogFitWindow {
    DialogFitWindow()
    {
        window.setWindowTitle(QStringLiteral("Origin"));
        window.resize(600, 400);
        window.show();
        QApplication::setActiveWindow(&window);
        TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    }
    QWidget window;
};

// The lines of `label`'s text as the label lays it out (its text read as markup where it is).
QStringList dialogFitLines(const QLabel& label)
{
    QTextDocument document;
    document.setDefaultFont(label.font());
    document.setDocumentMargin(0);
    if (label.textFormat() == Qt::PlainText)
        document.setPlainText(label.text());
    else
        document.setHtml(label.text());
    document.setTextWidth(label.contentsRect().width());
    document.size(); // lays the document out
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            lines << block.text().mid(line.textStart(), line.textLength());
        }
    }
    return lines;
}

// What holds for every dialog: it stands over `origin`, its title fits beside a title bar's icon
// and buttons, and each label is as wide as its longest line.
void dialogFitCheck(const QDialog& dialog, const QWidget& origin)
{
    ASSERT_NE(dialog.parentWidget(), nullptr) << "a dialog without a parent";
    EXPECT_EQ(dialog.parentWidget()->window(), &origin);
    QFont bold = dialog.font();
    bold.setBold(true);
    const int titleWidth = QFontMetrics(bold).horizontalAdvance(dialog.windowTitle());
    EXPECT_GE(dialog.width(), titleWidth + dialogFitTitleBarRoom)
        << "\"" << dialog.windowTitle().toStdString() << "\" needs " << titleWidth << " px";
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty() || !label->pixmap().isNull())
            continue;
        for (const QString& line : dialogFitLines(*label)) {
            EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(line.trimmed()), label->contentsRect().width())
                << label->objectName().toStdString() << ": \"" << line.toStdString() << "\" is cut";
        }
    }
}

// Runs `prompt`, which shows a modal box, and checks the box while it is up.
void dialogFitWhileUp(const std::function<void()>& prompt, const std::function<void(QDialog&)>& check)
{
    bool seen = false;
    QTimer reader;
    reader.setInterval(0);
    QObject::connect(&reader, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        reader.stop();
        seen = true;
        check(*box);
        box->done(QDialog::Rejected);
    });
    reader.start();
    prompt();
    EXPECT_TRUE(seen) << "no box came up";
}

// The Settings window's clear-folder question for a music folder at `path` (made, indexed).
struct DialogFitClearQuestion {
    explicit DialogFitClearQuestion(const QString& name)
    {
        music = fixture.folder(name);
        EXPECT_TRUE(FolderBackendKitTestSupport::MusicFolderTree::build(music, {"A/Album/a.mp3"}));
        fixture.folderSettings->choose(music);
        view = new Tavlen::LibrarySettingsView(*fixture.folderSettings, *fixture.sources, *fixture.fallback,
                                               fixture.selection.get(), *fixture.panels, fixture.defaults);
        host = std::make_unique<SettingsTesting::SettingsHost>(view);
        QApplication::setActiveWindow(host->window.get());
        TestSupport::runTask(fixture.folderSettings->waitForPending());
        TestSupport::runTask(fixture.folderBackend->waitForIndexing({}));
        SettingsTesting::SettingsHost::settle();
        EXPECT_TRUE(fixture.folderSettings->holdsIndex());
        host->find<QPushButton>(QStringLiteral("library.clear"))->click();
        TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    }
    ~DialogFitClearQuestion()
    {
        if (QMessageBox* box = view->clearConfirmation())
            box->reject();
        SettingsTesting::SettingsHost::settle();
    }
    QLabel& informative() const
    {
        return *view->clearConfirmation()->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    }
    // The informative text's line holding the path's first character.
    QString lineWithPath() const
    {
        for (const QString& line : dialogFitLines(informative()))
            if (line.contains(QStringLiteral("\u201C")))
                return line;
        return {};
    }

    TavlenTestSupport::SettingsFixture fixture;
    QString music;
    Tavlen::LibrarySettingsView* view = nullptr;
    std::unique_ptr<SettingsTesting::SettingsHost> host;
};

} // namespace

TEST(DialogFit, AboutShowsTheIconNameVersionAndWhatTavlenIsOverTheWindowItCameFrom)
{
    const QString version = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1.0"));
    DialogFitWindow origin;
    Tavlen::DesktopWorkspace().showAbout();
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    auto* about = origin.window.findChild<QDialog*>(QStringLiteral("about"));
    ASSERT_NE(about, nullptr) << "no About box over the active window";
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(about->windowTitle(), QStringLiteral("About Tavlen"));
    dialogFitCheck(*about, origin.window);
    const auto text = [&](const char* name) {
        const auto* label = about->findChild<QLabel*>(QString::fromLatin1(name));
        return label && label->isVisible() ? label->text() : QString();
    };
    EXPECT_EQ(text("about.name"), QStringLiteral("Tavlen"));
    EXPECT_EQ(text("about.version"), QStringLiteral("Version 0.1.0"));
    EXPECT_FALSE(text("about.summary").isEmpty());
    const auto* icon = about->findChild<QLabel*>(QStringLiteral("about.icon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_GE(icon->pixmap().width(), 48) << "the icon at a readable size";
    EXPECT_GT(about->findChild<QLabel*>(QStringLiteral("about.name"))->font().pointSizeF(), about->font().pointSizeF());

    // Asked again, the same box comes forward.
    Tavlen::DesktopWorkspace().showAbout();
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    EXPECT_EQ(origin.window.findChildren<QDialog*>(QStringLiteral("about")).size(), 1);
    about->close();
    TavlenTestSupport::settleViews();
    QCoreApplication::setApplicationVersion(version);
}

TEST(DialogFit, TheClearQuestionShowsItsTitleWholeAndThePathOnOneLine)
{
    DialogFitClearQuestion question(QStringLiteral("Music Collection/Lossless Albums/Everything from the shelf"));
    QMessageBox* box = question.view->clearConfirmation();
    ASSERT_NE(box, nullptr);
    dialogFitCheck(*box, *question.host->window);
    const QString quoted = QStringLiteral("\u201C") + question.music + QStringLiteral("\u201D");
    EXPECT_TRUE(question.lineWithPath().contains(quoted))
        << "the path is broken: " << dialogFitLines(question.informative()).join(QStringLiteral(" | ")).toStdString();
}

TEST(DialogFit, APathWiderThanTheScreenAllowsIsCutInTheMiddle)
{
    QString name;
    for (int i = 0; i < 6; ++i)
        name += QStringLiteral("A folder name long enough to fill a line %1/").arg(i);
    DialogFitClearQuestion question(name + QStringLiteral("Music"));
    QMessageBox* box = question.view->clearConfirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_LE(box->width(), box->screen()->availableGeometry().width());
    const QString line = question.lineWithPath();
    const qsizetype open = line.indexOf(QStringLiteral("\u201C"));
    const qsizetype close = line.indexOf(QStringLiteral("\u201D"));
    ASSERT_TRUE(open >= 0 && close > open) << "the path is broken: "
                                           << dialogFitLines(question.informative()).join(" | ").toStdString();
    const QString shown = line.mid(open + 1, close - open - 1);
    EXPECT_TRUE(shown.contains(QStringLiteral("\u2026"))) << shown.toStdString();
    EXPECT_TRUE(question.music.startsWith(shown.section(QStringLiteral("\u2026"), 0, 0))) << shown.toStdString();
    EXPECT_TRUE(question.music.endsWith(shown.section(QStringLiteral("\u2026"), 1))) << shown.toStdString();
}

// A screen may report no width at all. The title is then cut to a readable width, never emptied,
// and it is cut from the title its owner set each time the dialog shows: on a real screen the
// next show has the whole title again, and a title the owner sets meanwhile is the one shown.
TEST(DialogFit, ATitleIsFittedFromItsOwnTextOnEveryShowAndStaysReadableWhereTheScreenHasNoWidth)
{
    DialogFitWindow origin;
    std::optional<int> reportedWidth = 0;
    QDialog dialog(&origin.window);
    const QString title = QStringLiteral("Rename the playlist \u201CSongs for a long drive along the coast\u201D");
    dialog.setWindowTitle(title);
    Tavlen::DialogFit::fitTitle(dialog, [&reportedWidth](const QWidget& widget) {
        return reportedWidth.value_or(Tavlen::DialogFit::availableWidth(widget));
    });
    const auto showOnce = [&dialog] {
        dialog.show();
        TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
        const QString shown = dialog.windowTitle();
        dialog.hide();
        return shown;
    };

    const QString narrow = showOnce();
    EXPECT_GE(narrow.size(), 16) << narrow.toStdString();
    EXPECT_TRUE(narrow.contains(QStringLiteral("\u2026"))) << narrow.toStdString();
    EXPECT_TRUE(title.startsWith(narrow.section(QStringLiteral("\u2026"), 0, 0))) << narrow.toStdString();
    EXPECT_TRUE(title.endsWith(narrow.section(QStringLiteral("\u2026"), 1))) << narrow.toStdString();

    reportedWidth.reset();
    EXPECT_EQ(showOnce().toStdString(), title.toStdString());
    dialog.show();
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    dialogFitCheck(dialog, origin.window);
    dialog.hide();

    dialog.setWindowTitle(QStringLiteral("New Playlist"));
    reportedWidth = 0;
    EXPECT_EQ(showOnce().toStdString(), "New Playlist");
    reportedWidth.reset();
    EXPECT_EQ(showOnce().toStdString(), "New Playlist");
}

TEST(DialogFit, ConfirmationsAndUpdatePromptsFitTheirTitlesOverTheWindowTheyCameFrom)
{
    DialogFitWindow origin;
    Tavlen::ConfirmationBox confirmation;
    QObject receiver;
    confirmation.open(origin.window,
                      {.objectName = QStringLiteral("test.confirmation"),
                       .question = QStringLiteral("Remove the 12 selected tracks from the playlist?"),
                       .informative = {},
                       .confirm = QStringLiteral("Remove"),
                       .confirmObjectName = {},
                       .cancelObjectName = {}},
                      receiver, [](bool) {});
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    ASSERT_NE(confirmation.box(), nullptr);
    dialogFitCheck(*confirmation.box(), origin.window);
    confirmation.close();
    TavlenTestSupport::settleViews();
    QApplication::setActiveWindow(&origin.window);

    Tavlen::QtUpdatePrompts prompts;
    dialogFitWhileUp([&] { prompts.tell(QStringLiteral("Tavlen could not check for updates."), QStringLiteral("x")); },
                     [&](QDialog& box) { dialogFitCheck(box, origin.window); });
    TavlenTestSupport::settleViews();
}
