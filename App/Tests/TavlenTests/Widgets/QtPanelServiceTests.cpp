// Qt's own file dialog behind the panel service, offscreen: what it shows for a request, which
// window it stands over, and what it answers, with names typed into its file name field and rows
// clicked in its view of the folder as a person does.
#include "Widgets/QtPanelService.h"

#include "MusicBackendKitTestSupport/TaskProbe.h"
#include "TavlenTestSupport/PlayerModelFixture.h"
#include "TestSupport/RunTask.h"
#include "TestSupport/TemporaryFolder.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using MusicBackendKitTestSupport::TaskProbe;
using Tavlen::PanelRequest;
using Tavlen::QtPanelService;

namespace {

QFileDialog* shownPanelDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// The view of the folder's contents the dialog shows: its list or its detail view.
QAbstractItemView* shownFileView(const QFileDialog& dialog)
{
    for (auto* view : dialog.findChildren<QAbstractItemView*>())
        if ((view->objectName() == QLatin1String("listView") || view->objectName() == QLatin1String("treeView"))
            && view->isVisible())
            return view;
    return nullptr;
}

// The row named `name` in the folder the view shows, once it is listed and laid out; invalid when
// it never is.
QModelIndex shownRow(QAbstractItemView& view, const QString& name)
{
    QModelIndex row;
    TavlenTestSupport::PlayerModelFixture::waitUntil([&] {
        const QAbstractItemModel* model = view.model();
        for (int r = 0; r < model->rowCount(view.rootIndex()); ++r)
            if (model->index(r, 0, view.rootIndex()).data().toString() == name)
                row = model->index(r, 0, view.rootIndex());
        return row.isValid() && !view.visualRect(row).isEmpty();
    });
    return row;
}

PanelRequest panelServiceRequest(const QString& folder, bool modal)
{
    PanelRequest request;
    request.message = QStringLiteral("Choose an equalizer preset file");
    request.prompt = QStringLiteral("Load");
    request.nameFilters = {{QStringLiteral("Equalizer presets"), {QStringLiteral("*.eqf"), QStringLiteral("*.q1")}}};
    request.startFolder = folder;
    request.applicationModal = modal;
    return request;
}

} // namespace

TEST(QtPanelServiceTest, TheDialogCarriesTheRequestAndAnswersTheChosenFile)
{
    TestSupport::TemporaryFolder folder;
    const QString chosen = folder.write(QStringLiteral("a.eqf"), "x");
    QtPanelService panels;

    TaskProbe<std::optional<QStringList>> probe(panels.open(panelServiceRequest(folder.path(), true)));
    TestSupport::runPending();
    QFileDialog* dialog = shownPanelDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Choose an equalizer preset file"));
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("Load"));
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("Equalizer presets (*.eqf *.q1)")});
    EXPECT_EQ(dialog->directory().absolutePath(), QDir(folder.path()).absolutePath());
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));

    // The name goes into the file name field as typed: selectFile() leaves that field alone while
    // it has the focus, which depends on what the earlier cases left active.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(chosen);
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, which checks the chosen file
    ASSERT_TRUE(probe.finish());
    ASSERT_TRUE(probe.value());
    EXPECT_EQ(*probe.value(), QStringList{chosen});
}

TEST(QtPanelServiceTest, ARejectedDialogAnswersNothing)
{
    TestSupport::TemporaryFolder folder;
    QtPanelService panels;
    PanelRequest request = panelServiceRequest(folder.path(), false);
    request.suggestedName = QStringLiteral("entry.eqf");
    request.defaultSuffix = QStringLiteral("eqf");

    TaskProbe<std::optional<QString>> probe(panels.save(request));
    TestSupport::runPending();
    QFileDialog* dialog = shownPanelDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("eqf"));

    dialog->reject();
    ASSERT_TRUE(probe.finish());
    EXPECT_EQ(probe.value(), std::nullopt);
}

namespace {

struct PanelOwnerCase {
    const char* id;
    bool applicationModal;  // the request's wish
    bool windowActive;      // a window of the application has the focus when it is asked
    Qt::WindowModality modality;
};

class QtPanelServiceOwnerTest : public testing::TestWithParam<PanelOwnerCase> {};

} // namespace

TEST_P(QtPanelServiceOwnerTest, TheDialogStandsOverTheActiveWindowAndHoldsItsInput)
{
    const PanelOwnerCase& row = GetParam();
    TestSupport::TemporaryFolder folder;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Welcome to Tavlen"));
    window.resize(520, 560);
    if (row.windowActive) {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(TavlenTestSupport::PlayerModelFixture::waitUntil([&] { return window.isActiveWindow(); }));
    } else {
        QApplication::setActiveWindow(nullptr);
    }
    QtPanelService panels;

    TaskProbe<std::optional<QStringList>> probe(panels.open(panelServiceRequest(folder.path(), row.applicationModal)));
    TestSupport::runPending();
    QFileDialog* dialog = shownPanelDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), row.windowActive ? &window : nullptr);
    EXPECT_EQ(dialog->windowModality(), row.modality);
    EXPECT_EQ(QApplication::activeModalWidget(), dialog);

    dialog->reject();
    ASSERT_TRUE(probe.finish());
    EXPECT_EQ(probe.value(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QtPanelServiceOwnerTest,
    testing::Values(PanelOwnerCase{"overTheActiveWindow", false, true, Qt::WindowModal},
                    PanelOwnerCase{"applicationModalOverTheActiveWindow", true, true, Qt::ApplicationModal},
                    PanelOwnerCase{"noActiveWindowHoldsThemAll", false, false, Qt::ApplicationModal}),
    [](const testing::TestParamInfo<PanelOwnerCase>& info) { return std::string(info.param.id); });

TEST(QtPanelServiceTest, ADialogWhoseWindowGoesAnswersNothing)
{
    TestSupport::TemporaryFolder folder;
    auto window = std::make_unique<QWidget>();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(TavlenTestSupport::PlayerModelFixture::waitUntil([&] { return window->isActiveWindow(); }));
    QtPanelService panels;

    TaskProbe<std::optional<QStringList>> probe(panels.open(panelServiceRequest(folder.path(), false)));
    TestSupport::runPending();
    ASSERT_NE(shownPanelDialog(), nullptr);
    window.reset();
    ASSERT_TRUE(probe.finish());
    EXPECT_EQ(probe.value(), std::nullopt);
}

namespace {

// "Choose audio files, folders, playlists or a skin" with a folder of two folders and a file.
struct FilesAndFoldersCase {
    const char* id;
    const char* typed;     // put into the file name field; none: the row `clicked` is clicked
    const char* clicked;   // a row of the folder's view, clicked
    const char* answered;  // the name answered; none: the dialog stays open
};

class QtPanelServiceFilesAndFoldersTest : public testing::TestWithParam<FilesAndFoldersCase> {};

} // namespace

TEST_P(QtPanelServiceFilesAndFoldersTest, TheAcceptButtonTakesAFolderAsItTakesAFile)
{
    const FilesAndFoldersCase& row = GetParam();
    TestSupport::TemporaryFolder folder;
    folder.write(QStringLiteral("Album/01.mp3"), "x");
    folder.write(QStringLiteral("Other/02.mp3"), "x");
    folder.write(QStringLiteral("a.mp3"), "x");
    PanelRequest request;
    request.message = QStringLiteral("Choose audio files, folders, playlists or a skin");
    request.prompt = QStringLiteral("Add");
    request.nameFilters = {{QStringLiteral("Audio"), {QStringLiteral("*.mp3")}}};
    request.choosesFiles = true;
    request.choosesFolders = true;
    request.allowsMultiple = true;
    request.startFolder = folder.path();
    QtPanelService panels;

    TaskProbe<std::optional<QStringList>> probe(panels.open(request));
    TestSupport::runPending();
    QFileDialog* dialog = shownPanelDialog();
    ASSERT_NE(dialog, nullptr);
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QAbstractItemView* view = shownFileView(*dialog);
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_TRUE(name && view && buttons);
    QPushButton* accept = buttons->button(QDialogButtonBox::Open);
    ASSERT_NE(accept, nullptr);

    if (row.typed) {
        name->setText(QString::fromUtf8(row.typed));
    } else {
        const QModelIndex index = shownRow(*view, QString::fromUtf8(row.clicked));
        ASSERT_TRUE(index.isValid()) << "the dialog never showed " << row.clicked;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        ASSERT_TRUE(view->selectionModel()->isSelected(index));
    }
    // The button keeps the request's word on a folder too: it adds the folder.
    EXPECT_EQ(accept->text(), QStringLiteral("Add"));
    accept->click();
    TestSupport::runPending();

    if (!row.answered) {
        EXPECT_FALSE(probe.isDone()) << "the dialog answered " << row.typed;
        EXPECT_TRUE(dialog->isVisible());
        dialog->reject();
        ASSERT_TRUE(probe.finish());
        return;
    }
    ASSERT_TRUE(probe.finish()) << "the dialog did not answer";
    ASSERT_TRUE(probe.value());
    EXPECT_EQ(*probe.value(), QStringList{folder.filePath(QString::fromUtf8(row.answered))});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QtPanelServiceFilesAndFoldersTest,
    testing::Values(FilesAndFoldersCase{"typedFolder", "Album", nullptr, "Album"},
                    FilesAndFoldersCase{"clickedFolder", nullptr, "Other", "Other"},
                    FilesAndFoldersCase{"typedFile", "a.mp3", nullptr, "a.mp3"},
                    FilesAndFoldersCase{"clickedFile", nullptr, "a.mp3", "a.mp3"},
                    FilesAndFoldersCase{"typedParentGoesUp", "..", nullptr, nullptr}),
    [](const testing::TestParamInfo<FilesAndFoldersCase>& info) { return std::string(info.param.id); });

TEST(QtPanelServiceTest, DoubleClickingAFolderStillEntersIt)
{
    TestSupport::TemporaryFolder folder;
    folder.write(QStringLiteral("Album/01.mp3"), "x");
    PanelRequest request;
    request.prompt = QStringLiteral("Open");
    request.choosesFiles = true;
    request.choosesFolders = true;
    request.allowsMultiple = true;
    request.startFolder = folder.path();
    QtPanelService panels;

    TaskProbe<std::optional<QStringList>> probe(panels.open(request));
    TestSupport::runPending();
    QFileDialog* dialog = shownPanelDialog();
    ASSERT_NE(dialog, nullptr);
    QAbstractItemView* view = shownFileView(*dialog);
    ASSERT_NE(view, nullptr);
    const QModelIndex album = shownRow(*view, QStringLiteral("Album"));
    ASSERT_TRUE(album.isValid()) << "the dialog never showed the folder";
    // What the window system delivers for a double click: a click, then the second press as a
    // double click, then its release.
    const QPoint centre = view->visualRect(album).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, centre);
    TestSupport::runPending();

    EXPECT_FALSE(probe.isDone());
    EXPECT_EQ(dialog->directory().absolutePath(), QDir(folder.filePath(QStringLiteral("Album"))).absolutePath());
    dialog->reject();
    ASSERT_TRUE(probe.finish());
}
