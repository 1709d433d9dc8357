// The main window's root view: its two faces, their frames, and the drop filter.
#include "MainWindowRig.h"

#include "SkinWidgets/NoSkinPlaceholder.h"
#include "MainWindow/PlayerView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace MainWindowTesting;

namespace {

// Stands in for PlayerView's actions. calls records requests by name, opened keeps each URL list
// passed to open, and answer is the value open returns.
struct PlayerViewProbe {
    FactorySkin skin;
    Support::ManualClock clock;
    QStringList calls;
    QList<QList<QUrl>> opened;
    bool answer = true;

    Tavlen::PlayerView::Actions actions()
    {
        Tavlen::PlayerView::Actions made;
        // Builds a real MainWindowView with the default values, no actions and no visualizer, so
        // that the face can be inspected.
        made.makeSkinFace = [this](const SkinKit::Skin& face, double scale, QWidget* parent) {
            return new Tavlen::MainWindowView(face, MainWindowRig::defaultValues(), {}, clock,
                                              nullptr, scale, parent);
        };
        made.openSkin = [this] { calls.append("openSkin"); };
        made.requestMuseum = [this] { calls.append("museum"); };
        made.openWindow = [this](const QString& id) { calls.append("open " + id); };
        made.open = [this](const QList<QUrl>& urls) {
            opened.append(urls);
            return answer;
        };
        return made;
    }
};

// Sends a drag's enter and, when entered, its drop; the drop's acceptance.
std::optional<bool> playerViewDrop(Tavlen::PlayerView& view, const QList<QUrl>& urls)
{
    // The mime data outlives both events because it stays on the stack until the helper returns.
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &enter);
    // A refused enter means no drop event is sent, and nullopt tells that case apart from a drop
    // that is refused.
    if (!enter.isAccepted())
        return std::nullopt;
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &drop);
    return drop.isAccepted();
}

} // namespace

TEST(PlayerView, showsThePlaceholderFramedByScaleAndShadeUntilASkinLoads)
{
    PlayerViewProbe probe;
    Tavlen::PlayerView view(std::nullopt, "<b>x</b>", 2, false, probe.actions());
    ASSERT_NE(view.placeholder(), nullptr);
    // Scale 2 with no shade gives 275 * 2 by 116 * 2, and shading shrinks the height to 14 * 2 =
    // 28.
    EXPECT_EQ(view.size(), QSize(550, 232));
    EXPECT_EQ(view.placeholder()->size(), QSize(550, 232));
    EXPECT_EQ(view.placeholder()->description(), "<b>x</b>");
    view.setShaded(true);
    EXPECT_EQ(view.placeholder()->size(), QSize(550, 28));

    QPushButton* museum = view.placeholder()->findChild<QPushButton*>("player.browseMuseum");
    ASSERT_NE(museum, nullptr);
    museum->click();
    // One click on the museum button makes two requests, in the order shown.
    EXPECT_EQ(probe.calls, (QStringList{"museum", "open skins"}));

    view.setShaded(false);
    view.setSkin(probe.skin.skin);
    // Loading a skin removes the placeholder and puts a skin face in its place.
    EXPECT_EQ(view.placeholder(), nullptr);
    ASSERT_NE(view.skinFace(), nullptr);
    Tavlen::MainWindowView* face = view.skinFace();
    // Setting a skin a second time must not create a new face.
    view.setSkin(probe.skin.skin);
    EXPECT_EQ(view.skinFace(), face) << "a new skin goes to the existing view";
}

TEST(PlayerView, dropsWithALocalFileGoWholeToOpenAndReportItsAnswer)
{
    PlayerViewProbe probe;
    // The drop rules must hold the same way with and without a loaded skin.
    for (const bool withSkin : {false, true}) {
        Tavlen::PlayerView view(withSkin ? std::optional(probe.skin.skin) : std::nullopt, "", 1,
                                false, probe.actions());
        probe.opened.clear();
        const QUrl skin = QUrl::fromLocalFile("/music/skin.wsz");
        const QUrl song = QUrl::fromLocalFile("/music/song.mp3");
        const QUrl web("http://example.com/a.mp3");

        // An all-local drop is accepted, and open receives both URLs in their order.
        EXPECT_EQ(playerViewDrop(view, {skin, song}), std::optional(true));
        EXPECT_EQ(probe.opened, (QList<QList<QUrl>>{{skin, song}}));

        // A drop with only a web URL is refused at enter, and open is never called.
        EXPECT_EQ(playerViewDrop(view, {web}), std::nullopt) << "refused as it enters";
        EXPECT_EQ(probe.opened.size(), 1);

        probe.answer = false;
        // A mix that includes one local file gets in. The drop's acceptance is then whatever open
        // answers, false here.
        EXPECT_EQ(playerViewDrop(view, {web, song, QUrl()}), std::optional(false));
        // The drop goes whole to open, which leaves out what is not a local file.
        EXPECT_TRUE(probe.opened.last().contains(web));
        EXPECT_TRUE(probe.opened.last().contains(song));
        probe.answer = true;
    }
}
