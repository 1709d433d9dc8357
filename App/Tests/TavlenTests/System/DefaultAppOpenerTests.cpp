// Opening a file with its default application: a stand-in for xdg-open, written by each case, gets
// the file's URL (never a bare path that it could read as an option); a status other than 0, a crash or a program that cannot start is reported once,
// later, with its reason, and a run that succeeds reports nothing.
#include "System/DefaultAppOpener.h"

#include "TavlenTestSupport/PlayerModelFixture.h"
#include "TestSupport/TemporaryFolder.h"

#include <QFile>
#include <QProcess>
#include <QUrl>

#include <gtest/gtest.h>

#include <optional>

using Tavlen::DefaultAppOpener;
using TavlenTestSupport::PlayerModelFixture;

namespace {

struct DefaultAppOpenerCase {
    const char* id;
    const char* script;  // the opener's body after it has noted its argument; none: no program
    std::optional<const char*> reason; // how the failure's text begins, after the program's path
};

class DefaultAppOpenerTest : public testing::TestWithParam<DefaultAppOpenerCase> {};

} // namespace

TEST_P(DefaultAppOpenerTest, ReportsOnlyWhenNothingOpened)
{
    const DefaultAppOpenerCase& c = GetParam();
    TestSupport::TemporaryFolder folder;
    // A name that begins as an option would, with characters a URL must escape.
    const QString page = folder.write(QStringLiteral("-Tavlen Playlist #1 100% \u00E9.html"), "<p>page</p>");
    QString program = folder.filePath(QStringLiteral("missing-opener"));
    if (c.script) {
        program = folder.write(QStringLiteral("opener"), QByteArray("#!/bin/sh\nprintf '%s' \"$1\" > \"$0.seen\"\n")
                                                              + c.script + '\n');
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    DefaultAppOpener opener(program);
    QStringList reasons;

    opener.open(page, [&reasons](const QString& reason) { reasons << reason; });
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] {
        for (const QProcess* process : opener.findChildren<QProcess*>())
            if (process->state() != QProcess::NotRunning)
                return false;
        return !c.reason || !reasons.isEmpty();
    }));
    TestSupport::runPending();

    if (c.script) {
        const QString seen = QString::fromUtf8(folder.read(QStringLiteral("opener.seen")));
        EXPECT_TRUE(seen.startsWith(QStringLiteral("file:///"))) << seen.toStdString();
        EXPECT_EQ(QUrl(seen, QUrl::StrictMode).toLocalFile(), page);
    }
    if (!c.reason) {
        EXPECT_EQ(reasons, QStringList());
        return;
    }
    // One report, which names the program and what went wrong (a failed start adds the system's
    // own words after the colon).
    ASSERT_EQ(reasons.size(), 1);
    EXPECT_TRUE(reasons.constFirst().startsWith(program + QString::fromUtf8(*c.reason))) << reasons.constFirst().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultAppOpenerTest,
    testing::Values(DefaultAppOpenerCase{"opened", "exit 0", std::nullopt},
                    DefaultAppOpenerCase{"noApplicationForTheType", "exit 3", " ended with status 3"},
                    DefaultAppOpenerCase{"crashed", "kill -SEGV $$", " stopped unexpectedly"},
                    DefaultAppOpenerCase{"cannotStart", nullptr,
                                         " could not be started: "}),
    [](const testing::TestParamInfo<DefaultAppOpenerCase>& info) { return std::string(info.param.id); });
