/*
 * Checks the installed tree. Both programs must be executable files, and the thumbnailer entry
 * must have exactly the expected text. The MIME package, compiled by update-mime-database, must
 * map *.wsz to the skin type, make that type a subclass of application/zip and list it among the
 * types.
 */
#include "InstalledPrograms.h"
#include "TestSupport/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(InstallTest, ComponentHoldsTheProgramsAndTheirRegistration)
{
    // These paths are relative to the install prefix that InstalledPrograms::path puts in front.
    for (const char* program : {"bin/tavlen-thumbnailer", "bin/tavlen-preview"}) {
        const QFileInfo info(InstalledPrograms::path(program));
        EXPECT_TRUE(info.isFile() && info.isExecutable()) << program;
    }
    // The comparison is byte for byte, so any change to the entry's wording, order or final
    // newline fails here.
    EXPECT_EQ(contents(InstalledPrograms::path("share/thumbnailers/tavlen.thumbnailer")),
              "[Thumbnailer Entry]\n"
              "TryExec=tavlen-thumbnailer\n"
              "Exec=tavlen-thumbnailer -s %s %i %o\n"
              "MimeType=application/x-co.quorbel.tavlen.wsz;\n");
    EXPECT_TRUE(QFileInfo(InstalledPrograms::path("share/mime/packages/co.quorbel.tavlen.xml"))
                    .isFile());
}

TEST(InstallTest, MimeDatabaseMapsWszToTheSkinTypeUnderZip)
{
    // A database of our own beside the install, so the installed tree stays as installed.
    const TestSupport::TemporaryFolder folder;
    const QString mime = folder.filePath("mime");
    ASSERT_TRUE(QDir().mkpath(mime + "/packages"));
    ASSERT_TRUE(QFile::copy(InstalledPrograms::path("share/mime/packages/co.quorbel.tavlen.xml"),
                            mime + "/packages/co.quorbel.tavlen.xml"));

    QProcess update;
    update.start("update-mime-database", {mime});
    // Waits up to a minute; a timeout fails the test rather than reading a half-built database.
    ASSERT_TRUE(update.waitForFinished(60000));
    ASSERT_EQ(update.exitCode(), 0) << update.readAllStandardError().toStdString();

    const QList<QByteArray> globs = contents(mime + "/globs2").split('\n');
    // Lines of globs2 are weight:type:glob, so only the ending is matched, whatever weight is
    // given.
    EXPECT_TRUE(std::any_of(globs.cbegin(), globs.cend(), [](const QByteArray& line) {
        return line.endsWith(":application/x-co.quorbel.tavlen.wsz:*.wsz");
    })) << contents(mime + "/globs2").toStdString();
    EXPECT_TRUE(contents(mime + "/subclasses")
                    .split('\n')
                    .contains("application/x-co.quorbel.tavlen.wsz application/zip"));
    EXPECT_TRUE(
        contents(mime + "/types").split('\n').contains("application/x-co.quorbel.tavlen.wsz"));
}

} // namespace
