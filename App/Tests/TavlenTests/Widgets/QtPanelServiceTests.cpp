// Qt's own file dialog behind the panel service, offscreen: what it shows for a request and what
// it answers.
#include "Widgets/QtPanelService.h"

#include "MusicBackendKitTestSupport/TaskProbe.h"
#include "TestSupport/RunTask.h"
#include "TestSupport/TemporaryFolder.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>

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
    EXPECT_EQ(dialog->parentWidget(), nullptr);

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
    EXPECT_EQ(dialog->windowModality(), Qt::NonModal);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("eqf"));

    dialog->reject();
    ASSERT_TRUE(probe.finish());
    EXPECT_EQ(probe.value(), std::nullopt);
}
