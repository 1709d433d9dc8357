/*
 * Builds the end-to-end test inputs from SkinFactory skins and the audio test helpers. These are
 * skin variants that differ by colour, sheet size or region, the window points the tests probe on
 * them, and files written to disk. writeMusic lays out an artist/album tree whose tags repeat
 * titles(), albumTitle() and artistName(), so tests can check what the player shows against these
 * same functions.
 */
#include "EndToEndFixtures.h"

#include "AudioCoreTestSupport/AudioTestFiles.h"
#include "AudioCoreTestSupport/TestTags.h"
#include "SkinKit/Sprites/GeneratedBaseSkin.h"

#include <QDir>

namespace TavlenEndToEnd {

using SkinKitTestSupport::SkinFactory;

SkinFactory EndToEndFixtures::firstSkin()
{
    SkinFactory skin;
    // The region's five points leave out the triangle above the line from (0,6) to (6,0);
    // cutCorner() at (1,1) lies inside it because 1 + 1 < 6.
    skin.member(QStringLiteral("viscolor.txt"), SkinFactory::visColorText(24))
        .member(QStringLiteral("pledit.txt"), SkinFactory::cleanPlEditText())
        .member(QStringLiteral("region.txt"),
                "[Normal]\nNumPoints=5\nPointList=6,0,275,0,275,116,0,116,0,6\n");
    return skin;
}

SkinFactory EndToEndFixtures::secondSkin()
{
    // A default factory supplies the colours to invert, and any sheet it has no image for is
    // skipped.
    const SkinFactory first;
    SkinFactory skin;
    for (const QString& sheet : SkinKit::GeneratedBaseSkin::sheetNames()) {
        QImage inverted = first.image(sheet);
        if (inverted.isNull())
            continue;
        inverted.invertPixels();
        skin.sheetImage(sheet, inverted);
    }
    skin.member(QStringLiteral("viscolor.txt"), SkinFactory::visColorText(24))
        .member(QStringLiteral("pledit.txt"), SkinFactory::cleanPlEditText());
    return skin;
}

SkinFactory EndToEndFixtures::shortSkin()
{
    SkinFactory skin;
    skin.sheetSize(QStringLiteral("MAIN"), QSize(275, 87))
        .member(QStringLiteral("viscolor.txt"), SkinFactory::visColorText(24))
        .member(QStringLiteral("pledit.txt"), SkinFactory::cleanPlEditText());
    return skin;
}

QList<QPoint> EndToEndFixtures::uncoveredByShortSkin()
{
    // Right of the repeat button, left of the transport buttons, below them, and the row between
    // the sheet's end and the buttons' top.
    return {{262, 100}, {4, 100}, {60, 112}, {120, 87}, {272, 114}};
}

QPoint EndToEndFixtures::cutCorner()
{
    return {1, 1};
}

QPoint EndToEndFixtures::backgroundProbe()
{
    return {260, 100};
}

QStringList EndToEndFixtures::titles()
{
    return {QStringLiteral("First Song"), QStringLiteral("Second Song"), QStringLiteral("Third Song"),
            QStringLiteral("Fourth Song")};
}

QString EndToEndFixtures::albumTitle()
{
    return QStringLiteral("Fixture Album");
}

QString EndToEndFixtures::artistName()
{
    return QStringLiteral("Fixture Artist");
}

QStringList EndToEndFixtures::writeMusic(const QString& folder)
{
    using namespace AudioCoreTestSupport;
    const QString album = folder + QLatin1Char('/') + artistName() + QLatin1Char('/') + albumTitle();
    QDir().mkpath(album);
    TestAudioFormat tone;
    tone.sampleRate = 44100;
    // Thirty seconds of a 44.1 kHz sine at half level, shared by every track.
    tone.frames = 44100 * 30;
    tone.content = TestAudioFormat::Content::sine;
    tone.level = 0.5;
    QStringList paths;
    const QStringList names = titles();
    for (int i = 0; i < names.size(); ++i) {
        // Only the last title becomes an MP3; with four titles, that is track 4.
        const bool mp3 = i == names.size() - 1;
        // Track numbers are padded to two digits, so i = 0 gives "01 First Song.flac".
        const QString file = QStringLiteral("%1 %2.%3").arg(i + 1, 2, 10, QLatin1Char('0')).arg(names[i],
                                                                                            mp3 ? "mp3" : "flac");
        QString path;
        // When canWriteMp3() is false, the MP3 gets mp3Bytes(1200) instead of the encoded tone.
        if (!mp3)
            path = writeFlac(album, file, tone);
        else
            path = writeFile(album, file, canWriteMp3() ? AudioCoreTestSupport::mp3Bytes(tone)
                                                        : AudioCoreTestSupport::mp3Bytes(1200));
        TestTags tags;
        tags.title = names[i];
        tags.artist = artistName();
        tags.album = albumTitle();
        tags.trackNumber = QString::number(i + 1);
        writeTags(path, tags);
        paths << path;
    }
    return paths;
}

QString EndToEndFixtures::writeDamagedSkin(const QString& folder)
{
    QByteArray bytes = SkinFactory().zipBytes();
    // Keeping only the first third of a generated archive cuts it off partway through.
    bytes.truncate(bytes.size() / 3);
    return AudioCoreTestSupport::writeFile(folder, QStringLiteral("damaged.wsz"), bytes);
}

QString EndToEndFixtures::writeTextAsFlac(const QString& folder)
{
    return AudioCoreTestSupport::writeFile(folder, QStringLiteral("x.flac"),
                                           QByteArrayLiteral("These are words, not sound.\n"));
}

} // namespace TavlenEndToEnd
