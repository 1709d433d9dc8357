// The add-radio sheet alone (fields, prompts, when "Add" is enabled) and as the library window
// presents it over the real browser model on the fake Music Assistant backend: opened by
// isAddingRadio, which any close sets back; success switches to the radio section; failures show
// in red with the sheet open; Cancel during a gated add, then a new sheet, then the add ends.
#include "LibraryWindow/AddRadioSheet.h"
#include "LibraryWindow/AddRadioSheetPresenter.h"
#include "LibraryWindow/LibraryWindowView.h"
#include "LibraryBrowser/LibraryBrowserModel.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "TavlenTestSupport/PlayerModelFixture.h"
#include "TavlenTestSupport/RealLibraryObjects.h"
#include "TavlenTestSupport/SettleViews.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using LibraryBrowser::LibraryBrowserModel;
using LibraryBrowser::LibrarySection;
using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::MusicBackendError;
using MusicBackendKitTestSupport::FakeMusicBackend;
using Tavlen::AddRadioSheet;
using Tavlen::LibraryWindowView;
using TavlenTestSupport::PlayerModelFixture;
using AddRadioOp = FakeMusicBackend::Operation;

namespace {

// The three test capabilities: remote outputs, favourites, playlists and search are always on, and
// radio is added only when asked for.
BackendCapabilities addRadioCapabilities(bool radio)
{
    auto capabilities = BackendCapabilities::remoteOutputs | BackendCapabilities::favorites
                        | BackendCapabilities::playlists | BackendCapabilities::search;
    if (radio)
        capabilities = capabilities | BackendCapabilities::radio;
    return capabilities;
}

// Hosts a real LibraryWindowView, over the fixture's model and the real library objects, in a
// shown 960 by 600 main window. That way sheets open, show and close as they do in the app.
struct AddRadioHarness {
    // Members are built in declaration order, so prepared(f) runs after the fixture is built and
    // before the library objects, letting the fixture's queued events settle first.
    explicit AddRadioHarness(bool radio = true) : f(QVariantMap(), addRadioCapabilities(radio)), library(prepared(f))
    {
        view = new LibraryWindowView(*f.model, *library.fallback, library.environment());
        host.setCentralWidget(view);
        host.resize(960, 600);
        host.show();
        TavlenTestSupport::settleViews();
    }
    // Closes the host and settles again, so the closing events are handled while the fixture and
    // the library objects still exist.
    ~AddRadioHarness()
    {
        host.close();
        TavlenTestSupport::settleViews();
    }
    static PlayerModelFixture& prepared(PlayerModelFixture& fixture)
    {
        TavlenTestSupport::settleViews();
        return fixture;
    }
    LibraryBrowserModel& model() const { return *view->model(); }
    // Returns the one visible AddRadioSheet under the view, or null if none is visible. Hidden
    // sheets are ignored, so a closed sheet that has not yet been deleted does not count. Two
    // visible sheets fail the current test.
    AddRadioSheet* sheet() const
    {
        AddRadioSheet* found = nullptr;
        for (auto* sheet : view->findChildren<AddRadioSheet*>()) {
            if (sheet->isVisible()) {
                EXPECT_EQ(found, nullptr) << "two add-radio sheets open";
                found = sheet;
            }
        }
        return found;
    }

    PlayerModelFixture f;
    TavlenTestSupport::RealLibraryObjects library;
    QMainWindow host;
    LibraryWindowView* view = nullptr;
};

// Fields and buttons are found by object name. A wrong name gives null.
QLineEdit* addRadioField(AddRadioSheet& sheet, const char* name)
{
    return sheet.findChild<QLineEdit*>(QString::fromUtf8(name));
}

QPushButton* addRadioButton(AddRadioSheet& sheet, const char* name)
{
    return sheet.findChild<QPushButton*>(QString::fromUtf8(name));
}

// Returns the error text only while the label would be visible inside the sheet, so a hidden label
// with old text reads as no error.
QString addRadioError(AddRadioSheet& sheet)
{
    auto* label = sheet.findChild<QLabel*>(QStringLiteral("library.radio.add.error"));
    return label && label->isVisibleTo(&sheet) ? label->text() : QString();
}

} // namespace

// Add is disabled for: empty text, spaces only, a non-http scheme, a scheme with no host, and a
// host with no scheme. Surrounding spaces are ignored, so a padded http address enables Add.
// Return on a disabled Add starts nothing, and no case ever reaches the backend.
TEST(AddRadioSheetTest, AddIsEnabledOnlyForAnHttpAddressWithAHost)
{
    AddRadioHarness h;
    h.model().setAddingRadio(true);
    TavlenTestSupport::settleViews();
    AddRadioSheet* sheet = h.sheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->width(), AddRadioSheet::fixedWidth);
    auto* url = addRadioField(*sheet, "library.radio.add.url");
    auto* name = addRadioField(*sheet, "library.radio.add.name");
    ASSERT_TRUE(url && name);
    EXPECT_EQ(url->text(), QString());
    EXPECT_EQ(url->placeholderText(), QStringLiteral("https://"));
    EXPECT_EQ(name->text(), QString());
    EXPECT_EQ(name->placeholderText(), QStringLiteral("Optional"));
    EXPECT_EQ(addRadioError(*sheet), QString());

    struct AddRadioAddressCase {
        QString address;
        bool enabled;
    };
    auto* add = addRadioButton(*sheet, "library.radio.add.confirm");
    for (const auto& c : {AddRadioAddressCase{"", false}, AddRadioAddressCase{"   ", false},
                          AddRadioAddressCase{"ftp://x", false}, AddRadioAddressCase{"http://", false},
                          AddRadioAddressCase{"example.com/live", false},
                          AddRadioAddressCase{" http://radio.example/live ", true},
                          AddRadioAddressCase{"https://radio.example", true}}) {
        url->setText(c.address);
        EXPECT_EQ(add->isEnabled(), c.enabled) << c.address.toStdString();
        // Return presses "Add" only while it is enabled.
        if (!c.enabled) {
            // Return is tried only on the disabled cases, so the enabled ones never submit.
            QTest::keyClick(url, Qt::Key_Return);
            EXPECT_FALSE(sheet->isAdding());
        }
    }
    EXPECT_EQ(h.f.musicAssistant->callCount(AddRadioOp::addRadio), 0);
}

TEST(AddRadioSheetTest, SuccessClosesTheSheetAndShowsTheRadioSection)
{
    AddRadioHarness h;
    // Opens the sheet through the window's action, which is expected to set isAddingRadio.
    h.view->findChild<QAction*>(QStringLiteral("library.radio.add"))->trigger();
    TavlenTestSupport::settleViews();
    EXPECT_TRUE(h.model().isAddingRadio());
    AddRadioSheet* sheet = h.sheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isModal());
    auto* url = addRadioField(*sheet, "library.radio.add.url");
    // Types a padded address and presses Return. The call that follows must carry the trimmed
    // address.
    QTest::keyClicks(url, QStringLiteral(" http://radio.example/live "));
    QTest::keyClick(url, Qt::Key_Return);
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return h.sheet() == nullptr; }));
    EXPECT_FALSE(h.model().isAddingRadio());
    EXPECT_EQ(h.model().section(), LibrarySection::radio);
    // Exactly one add reaches the backend. Its arguments are the trimmed address, then the host
    // used as the name.
    const auto adds = h.f.musicAssistant->callsOf(AddRadioOp::addRadio);
    ASSERT_EQ(adds.size(), 1);
    // An empty name gives the station the address's host.
    EXPECT_EQ(adds.first().arguments, QStringList({"http://radio.example/live", "radio.example"}));
}

// Without the radio capability, confirming shows a fixed message in red, leaves the sheet open and
// not adding, and keeps the flag set. A backend failure shows its text, markup included, and does
// not switch section.
TEST(AddRadioSheetTest, FailuresShowInRedWithTheSheetOpen)
{
    {
        AddRadioHarness h(false);
        h.model().setAddingRadio(true);
        TavlenTestSupport::settleViews();
        ASSERT_NE(h.sheet(), nullptr);
        addRadioField(*h.sheet(), "library.radio.add.url")->setText(QStringLiteral("http://radio.example"));
        QTest::mouseClick(addRadioButton(*h.sheet(), "library.radio.add.confirm"), Qt::LeftButton);
        TavlenTestSupport::settleViews();
        ASSERT_NE(h.sheet(), nullptr);
        EXPECT_EQ(addRadioError(*h.sheet()), QStringLiteral("This library has no radio stations."));
        auto* label = h.sheet()->findChild<QLabel*>(QStringLiteral("library.radio.add.error"));
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::red));
        EXPECT_FALSE(h.sheet()->isAdding());
        EXPECT_TRUE(h.model().isAddingRadio());
    }
    AddRadioHarness h;
    // The failure is set before the sheet opens. The second attempt below succeeds, so the failure
    // covers only the first call.
    h.f.musicAssistant->fail(AddRadioOp::addRadio, MusicBackendError::backend(QStringLiteral("Stream <b>refused</b>")));
    h.model().setAddingRadio(true);
    TavlenTestSupport::settleViews();
    addRadioField(*h.sheet(), "library.radio.add.url")->setText(QStringLiteral("http://radio.example"));
    QTest::mouseClick(addRadioButton(*h.sheet(), "library.radio.add.confirm"), Qt::LeftButton);
    TavlenTestSupport::settleViews();
    ASSERT_NE(h.sheet(), nullptr);
    EXPECT_TRUE(addRadioError(*h.sheet()).contains(QStringLiteral("Stream <b>refused</b>")));
    EXPECT_NE(h.model().section(), LibrarySection::radio);
    // Editing keeps the error until the next attempt.
    addRadioField(*h.sheet(), "library.radio.add.name")->setText(QStringLiteral("Jazz"));
    EXPECT_FALSE(addRadioError(*h.sheet()).isEmpty());
    QTest::mouseClick(addRadioButton(*h.sheet(), "library.radio.add.confirm"), Qt::LeftButton);
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return h.sheet() == nullptr; }));
    EXPECT_EQ(h.model().section(), LibrarySection::radio);
}

// Escape in the address field and the Cancel button are checked in turn on the same harness. Each
// must close the sheet and clear the model's flag. Clearing the flag from outside must close the
// sheet as well. None of the three may call the backend.
TEST(AddRadioSheetTest, EscapeAndCancelCloseAndClearTheFlag)
{
    AddRadioHarness h;
    for (const bool escape : {true, false}) {
        h.model().setAddingRadio(true);
        TavlenTestSupport::settleViews();
        ASSERT_NE(h.sheet(), nullptr);
        if (escape)
            QTest::keyClick(addRadioField(*h.sheet(), "library.radio.add.url"), Qt::Key_Escape);
        else
            QTest::mouseClick(addRadioButton(*h.sheet(), "library.radio.add.cancel"), Qt::LeftButton);
        TavlenTestSupport::settleViews();
        EXPECT_EQ(h.sheet(), nullptr) << escape;
        EXPECT_FALSE(h.model().isAddingRadio()) << escape;
    }
    // Cleared from elsewhere, the sheet closes.
    h.model().setAddingRadio(true);
    TavlenTestSupport::settleViews();
    ASSERT_NE(h.sheet(), nullptr);
    h.model().setAddingRadio(false);
    TavlenTestSupport::settleViews();
    EXPECT_EQ(h.sheet(), nullptr);
    EXPECT_EQ(h.f.musicAssistant->callCount(AddRadioOp::addRadio), 0);
}

// The add outlives the sheet that started it: Cancel during a gated add, a new sheet, then the
// add ends. The closed sheet is gone and never touched, the new one stays as it was, and the model
// the add was started on still shows the radio section.
TEST(AddRadioSheetTest, AnAddOutlivingItsSheetLeavesTheNextSheetAlone)
{
    AddRadioHarness h;
    h.model().setAddingRadio(true);
    TavlenTestSupport::settleViews();
    const QPointer<AddRadioSheet> first = h.sheet();
    ASSERT_TRUE(first);
    // Holds the add in the fake backend, so it stays pending after the click.
    h.f.musicAssistant->hold(AddRadioOp::addRadio);
    addRadioField(*first, "library.radio.add.url")->setText(QStringLiteral("http://radio.example"));
    QTest::mouseClick(addRadioButton(*first, "library.radio.add.confirm"), Qt::LeftButton);
    TavlenTestSupport::settleViews();
    // One add is waiting at the backend. While it waits, the sheet reports adding and Confirm is
    // disabled.
    ASSERT_EQ(h.f.musicAssistant->waiting(AddRadioOp::addRadio), 1);
    EXPECT_TRUE(first->isAdding());
    EXPECT_FALSE(addRadioButton(*first, "library.radio.add.confirm")->isEnabled());
    // Cancel while the add is pending must close and delete the sheet, which the QPointer then
    // shows as null, and must clear the flag.
    QTest::mouseClick(addRadioButton(*first, "library.radio.add.cancel"), Qt::LeftButton);
    TavlenTestSupport::settleViews();
    EXPECT_TRUE(first.isNull());
    EXPECT_FALSE(h.model().isAddingRadio());

    h.model().setAddingRadio(true);
    TavlenTestSupport::settleViews();
    const QPointer<AddRadioSheet> second = h.sheet();
    ASSERT_TRUE(second);
    addRadioField(*second, "library.radio.add.url")->setText(QStringLiteral("http://other.example"));
    // Lets the held add finish only after the second sheet is open with its own address typed. The
    // result must switch the section to radio but must not close, disable or mark the new sheet,
    // and must leave its flag set.
    h.f.musicAssistant->release(AddRadioOp::addRadio);
    TavlenTestSupport::settleViews();
    EXPECT_EQ(h.model().section(), LibrarySection::radio);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->isVisible());
    EXPECT_FALSE(second->isAdding());
    EXPECT_FALSE(second->error().has_value());
    EXPECT_EQ(addRadioField(*second, "library.radio.add.url")->text(), QStringLiteral("http://other.example"));
    EXPECT_TRUE(h.model().isAddingRadio());
}

// Switching to the folder source replaces the browser model. The sheet open on the old model must
// close, and the old model's flag must clear, without the typed address ever being sent.
TEST(AddRadioSheetTest, SourceSwitchClosesTheSheetWithoutActing)
{
    AddRadioHarness h;
    const std::shared_ptr<LibraryBrowserModel> old = h.view->model();
    old->setAddingRadio(true);
    TavlenTestSupport::settleViews();
    ASSERT_NE(h.sheet(), nullptr);
    addRadioField(*h.sheet(), "library.radio.add.url")->setText(QStringLiteral("http://radio.example"));
    h.library.sources->select(QStringLiteral("folder"), false);
    TavlenTestSupport::settleViews();
    EXPECT_NE(h.view->model(), old);
    EXPECT_EQ(h.sheet(), nullptr);
    EXPECT_FALSE(old->isAddingRadio());
    EXPECT_EQ(h.f.musicAssistant->callCount(AddRadioOp::addRadio), 0);
}
