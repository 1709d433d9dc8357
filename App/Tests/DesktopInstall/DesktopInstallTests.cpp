// The "tavlen" install component as a desktop meets it (the DesktopInstall.install fixture
// installs it): the tree with the programs, entries, icon and skin archive type; entries the
// validator accepts; "Open With" offering the player for every kind of file it opens; and the
// "Preview Skin" entry opening a skin's page in the default browser.
#include "DesktopSession.h"

#include "SkinKitTestSupport/SkinFactory.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString tavlenEntry = QStringLiteral("co.quorbel.tavlen.desktop");
const QString previewEntry = QStringLiteral("co.quorbel.tavlen.preview.desktop");
const QString skinType = QStringLiteral("application/x-co.quorbel.tavlen.wsz");

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The first page of an Ogg stream whose first packet starts with `packet`, as far as a MIME
// sniffer reads it.
QByteArray oggPage(const QByteArray& packet)
{
    QByteArray page("OggS\0\x02", 6);
    page.append(20, '\0');
    page.append('\x01');
    page.append(char(packet.size()));
    return page + packet;
}

// The desktop entries "gio mime" lists under "Registered applications:".
QStringList registeredApplications(const QByteArray& gioMime)
{
    QStringList entries;
    bool registered = false;
    for (const QByteArray& line : gioMime.split('\n')) {
        if (!line.startsWith('\t'))
            registered = line.startsWith("Registered applications:");
        else if (registered)
            entries << QString::fromUtf8(line.trimmed());
    }
    return entries;
}

TEST(DesktopInstall, TheTreeHoldsTheProgramsTheirEntriesTheIconAndTheSkinType)
{
    for (const char* program : {"bin/tavlen", "bin/tavlen-thumbnailer", "bin/tavlen-preview"}) {
        const QFileInfo info(DesktopSession::installed(QString::fromLatin1(program)));
        EXPECT_TRUE(info.isFile() && info.isExecutable()) << program;
    }
    for (const char* file : {"share/applications/co.quorbel.tavlen.desktop",
                             "share/applications/co.quorbel.tavlen.preview.desktop",
                             "share/mime/packages/co.quorbel.tavlen.xml", "share/thumbnailers/tavlen.thumbnailer"})
        EXPECT_TRUE(QFileInfo(DesktopSession::installed(QString::fromLatin1(file))).isFile()) << file;

    // The icon in every size it is installed in: a drawn tile (opaque middle), transparent corners.
    const struct {
        const char* path;
        int size;
    } icons[] = {
        {"share/icons/hicolor/scalable/apps/co.quorbel.tavlen.svg", 256},
        {"share/icons/hicolor/48x48/apps/co.quorbel.tavlen.png", 48},
        {"share/icons/hicolor/256x256/apps/co.quorbel.tavlen.png", 256},
    };
    for (const auto& icon : icons) {
        SCOPED_TRACE(icon.path);
        const QImage image(DesktopSession::installed(QString::fromLatin1(icon.path)));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(icon.size, icon.size));
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(image.pixel(icon.size / 2, icon.size / 2)), 255);
    }
}

TEST(DesktopInstall, TheEntriesPassTheValidator)
{
    for (const QString& entry : {tavlenEntry, previewEntry}) {
        SCOPED_TRACE(entry.toStdString());
        const ProcessResult result = runProgram(QStringLiteral("desktop-file-validate"),
                                                {DesktopSession::installed(QStringLiteral("share/applications/") + entry)});
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.standardOutput + result.standardError, QByteArray());
    }
}

TEST(DesktopInstall, OpenWithOffersThePlayerForEveryKindOfFileItOpens)
{
    DesktopSession desktop;
    ASSERT_EQ(desktop.setupError(), QString());
    // Each file starts as its format does, so the desktop's sniffing agrees with its name.
    const struct {
        const char* name;
        QByteArray bytes;
        QString type;
    } samples[] = {
        {"song.flac", QByteArray("fLaC\0\0\0\x22", 8), QStringLiteral("audio/flac")},
        {"song.mp3", QByteArray("ID3\x04\0\0\0\0\0\0", 10), QStringLiteral("audio/mpeg")},
        {"song.ogg", oggPage("\x01vorbis"), QStringLiteral("audio/x-vorbis+ogg")},
        {"song.opus", oggPage("OpusHead"), QStringLiteral("audio/x-opus+ogg")},
        {"song.wav", QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16), QStringLiteral("audio/x-wav")},
        {"song.aiff", QByteArray("FORM\0\0\0\x04" "AIFF", 12), QStringLiteral("audio/x-aiff")},
        {"song.m4a", QByteArray("\0\0\0\x20" "ftypM4A \0\0\0\0", 16), QStringLiteral("audio/mp4")},
        {"song.aac", QByteArray("\xff\xf1\x50\x80", 4), QStringLiteral("audio/aac")},
        {"list.m3u", "#EXTM3U\n/music/song.mp3\n", QStringLiteral("audio/x-mpegurl")},
        {"list.m3u8", "#EXTM3U\n/music/song.mp3\n", QStringLiteral("audio/x-mpegurl")},
        {"list.pls", "[playlist]\nFile1=/music/song.mp3\nNumberOfEntries=1\n", QStringLiteral("audio/x-scpls")},
        {"Cool Skin.wsz", SkinKitTestSupport::SkinFactory().zipBytes(), skinType},
    };
    for (const auto& sample : samples) {
        SCOPED_TRACE(sample.name);
        const QString file = desktop.write(QStringLiteral("files/") + QString::fromLatin1(sample.name), sample.bytes);

        const ProcessResult info = desktop.run(QStringLiteral("gio"), {QStringLiteral("info"),
                                                                       QStringLiteral("--attributes=standard::content-type"), file});
        ASSERT_EQ(info.exitCode, 0) << info.standardError.toStdString();
        EXPECT_TRUE(info.standardOutput.contains("standard::content-type: " + sample.type.toUtf8() + '\n'))
            << info.standardOutput.toStdString();

        const ProcessResult preferred = desktop.run(QStringLiteral("xdg-mime"), {QStringLiteral("query"),
                                                                                 QStringLiteral("default"), sample.type});
        EXPECT_EQ(preferred.standardOutput.trimmed(), tavlenEntry.toUtf8()) << preferred.standardError.toStdString();
    }

    // A skin is offered to both entries: the player (its default) and the page in the browser.
    const ProcessResult skins = desktop.run(QStringLiteral("gio"), {QStringLiteral("mime"), skinType});
    EXPECT_EQ(registeredApplications(skins.standardOutput), QStringList({tavlenEntry, previewEntry}))
        << skins.standardOutput.toStdString();
}

TEST(DesktopInstall, PreviewSkinOpensTheSkinsPageInTheDefaultBrowser)
{
    DesktopSession desktop;
    ASSERT_EQ(desktop.setupError(), QString());
    // The default browser writes down the page it was given and the Qt platform it would use.
    const QString record = desktop.filePath(QStringLiteral("browser-record"));
    const QString browser = desktop.write(
        QStringLiteral("browser/fake-browser"),
        "#!/bin/sh\n"
        "{ printf '%s\\n' \"$@\"; printf 'QT_QPA_PLATFORM=%s\\n' \"${QT_QPA_PLATFORM-unset}\"; } > '"
            + record.toUtf8() + ".part'\n"
            "mv '" + record.toUtf8() + ".part' '" + record.toUtf8() + "'\n");
    QFile::setPermissions(browser, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_EQ(desktop.addDefaultApplication(QStringLiteral("fake-browser.desktop"),
                                            "[Desktop Entry]\nType=Application\nName=Fake Browser\nExec="
                                                + browser.toUtf8() + " %u\nMimeType=text/html;\n",
                                            QStringLiteral("text/html")),
              QString());
    const QString skin = SkinKitTestSupport::SkinFactory().writeWsz(desktop.filePath(QStringLiteral("files")),
                                                                     QStringLiteral("Cool Skin.wsz"));

    // What a file manager does for "Open With › Preview Skin".
    const ProcessResult launch = desktop.run(
        QStringLiteral("gio"),
        {QStringLiteral("launch"), DesktopSession::installed(QStringLiteral("share/applications/") + previewEntry), skin});
    ASSERT_EQ(launch.exitCode, 0) << launch.standardError.toStdString();

    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(record); }, 60000)) << "no page reached the browser";
    const QStringList lines = QString::fromUtf8(contents(record)).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << lines.join(u'|').toStdString();
    const QFileInfo page(lines[0]);
    EXPECT_EQ(page.fileName(), QStringLiteral("index.html"));
    EXPECT_EQ(QFileInfo(page.absolutePath()).absolutePath(), desktop.cacheHome() + QStringLiteral("/co.quorbel.tavlen/Previews"));
    EXPECT_TRUE(contents(page.filePath()).contains("<img src=\"main.png\""));
    EXPECT_TRUE(QFileInfo(page.absolutePath() + QStringLiteral("/main.png")).isFile());
    // The browser runs on the desktop's own platform, not the offscreen one the preview draws on.
    EXPECT_EQ(lines[1], QStringLiteral("QT_QPA_PLATFORM=unset"));
}

} // namespace
