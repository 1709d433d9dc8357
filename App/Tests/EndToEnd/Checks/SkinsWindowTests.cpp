// The Skins window over the skins folder as a user meets it: a home whose saved files a disk or a
// crash damaged (the skin index is bytes SQLite does not read as a database and the saved queue is
// cut short: the player starts, sets both aside, each said once, and the window fills from the
// index rebuilt by its pass), and a skin copied into the folder while the window is open, which
// appears by itself.
#include "EndToEndFixtures.h"
#include "EndToEndSession.h"
#include "XInput.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <cstdlib>

namespace TavlenEndToEnd {
namespace {

class EndToEndSkinsWindow : public EndToEndSession {
protected:
    std::optional<XWindow> skinsWindow() const
    {
        for (const XWindow& window : windows())
            if (window.title.startsWith(QStringLiteral("Skins")) && !isSettingsWindow(window))
                return window;
        return std::nullopt;
    }

    // Pixels of the image within a few steps of the colour on every channel (a reduced thumbnail
    // keeps the colour inside its plain areas).
    static int pixelsNear(const QImage& image, QRgb colour)
    {
        const QColor wanted(colour);
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel(image.pixel(x, y));
                if (std::abs(pixel.red() - wanted.red()) <= 3 && std::abs(pixel.green() - wanted.green()) <= 3
                    && std::abs(pixel.blue() - wanted.blue()) <= 3)
                    ++count;
            }
        return count;
    }

    // Whether the Skins window shows `colour` over at least `pixels` pixels, the skinned windows that
    // may stand over it (showing their sheet's colour themselves) masked out; the last look is kept.
    bool skinsWindowShows(QRgb colour, int pixels, QImage& look) const
    {
        const std::optional<XWindow> window = skinsWindow();
        if (!window)
            return false;
        look = shot(*window);
        QPainter painter(&look);
        for (const XWindow& skinned : skinnedWindows())
            painter.fillRect(skinned.geometry.translated(-window->geometry.topLeft()), Qt::black);
        painter.end();
        return pixelsNear(look, colour) >= pixels;
    }

    static QRgb mainBackground(const SkinKitTestSupport::SkinFactory& skin)
    {
        return skin.expectedColor(QStringLiteral("MAIN"), EndToEndFixtures::backgroundProbe());
    }

    static void write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }
};

TEST_F(EndToEndSkinsWindow, ADamagedIndexAndQueueAreSetAsideSaidOnceAndTheSkinsWindowFills)
{
    const QString skin = writeFirstSkin();
    const QString index = user->dataFolder() + QStringLiteral("/SkinLibrary/index.sqlite");
    const QString queue = user->dataFolder() + QStringLiteral("/queue.json");
    QByteArray noise(16384, '\0');
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    write(index, noise);
    const QByteArray cutQueue = R"({"currentIndex":0,"items":[{"artist":"A","duration":12,"id":"0F1E)";
    write(queue, cutQueue);

    launch({skin});
    ASSERT_TRUE(waitForSkinDrawn(EndToEndFixtures::firstSkin())) << "the fixture skin was not drawn";
    const auto lines = [this](const char* fragment) {
        return player->log().split(u'\n').filter(QLatin1String(fragment));
    };
    EXPECT_TRUE(waitFor([&] { return !lines("the skin index could not be read").isEmpty(); }))
        << "the damaged index was not set aside";
    EXPECT_EQ(lines("damaged queue file moved aside").size(), 1);

    keyOnMain(QStringLiteral("ctrl+k"));
    ASSERT_TRUE(waitFor([&] { return skinsWindow().has_value(); })) << "Ctrl+K opened no Skins window";
    // The thumbnail of the one skin, rendered from its main window, shows the sheet's colour.
    QImage grid;
    EXPECT_TRUE(waitFor([&] { return skinsWindowShows(mainBackground(EndToEndFixtures::firstSkin()), 100, grid); }))
        << "the Skins window shows no skin";
    keep(QStringLiteral("skins-window"), grid);

    EXPECT_TRUE(player->running());
    EXPECT_EQ(lines("the skin index could not be read").size(), 1);
    EXPECT_EQ(lines("damaged queue file moved aside").size(), 1);
    QFile asideIndex(index + QStringLiteral(".damaged"));
    ASSERT_TRUE(asideIndex.open(QIODevice::ReadOnly));
    EXPECT_EQ(asideIndex.readAll(), noise);
    QFile asideQueue(queue + QStringLiteral(".corrupt"));
    ASSERT_TRUE(asideQueue.open(QIODevice::ReadOnly));
    EXPECT_EQ(asideQueue.readAll(), cutQueue);
    EXPECT_EQ(quitWithShortcut(), std::optional<int>(0));
}

TEST_F(EndToEndSkinsWindow, ASkinCopiedIntoTheSkinsFolderAppearsByItself)
{
    launchWithFirstSkin();
    keyOnMain(QStringLiteral("ctrl+k"));
    ASSERT_TRUE(waitFor([&] { return skinsWindow().has_value(); })) << "Ctrl+K opened no Skins window";
    QImage grid;
    ASSERT_TRUE(waitFor([&] { return skinsWindowShows(mainBackground(EndToEndFixtures::firstSkin()), 100, grid); }))
        << "the Skins window does not show the first skin";
    const QRgb secondBackground = mainBackground(EndToEndFixtures::secondSkin());
    ASSERT_NE(secondBackground, mainBackground(EndToEndFixtures::firstSkin()));
    EXPECT_FALSE(skinsWindowShows(secondBackground, 100, grid));

    // Copied as a file manager does, under a passing name first, then renamed into place.
    const QString partial =
        EndToEndFixtures::secondSkin().writeWsz(user->skinsFolder(), QStringLiteral("second.wsz.part"));
    ASSERT_TRUE(QFile::rename(partial, user->skinsFolder() + QStringLiteral("/second.wsz")));
    EXPECT_TRUE(waitFor([&] { return skinsWindowShows(secondBackground, 100, grid); }))
        << "the copied skin did not appear in the Skins window";
    keep(QStringLiteral("skins-window-after-copy"), grid);
    EXPECT_EQ(quitWithShortcut(), std::optional<int>(0));
}

} // namespace
} // namespace TavlenEndToEnd
