#include "Support/Logging.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Levels {
    bool debug;
    bool info;
    bool warning;
    friend bool operator==(const Levels&, const Levels&) = default;
};

Levels levelsOf(const QLoggingCategory& category)
{
    return {category.isDebugEnabled(), category.isInfoEnabled(), category.isWarningEnabled()};
}

// A file name that would forge a second line, then break a viewer's line and reverse the rest.
const QString forgingName = QString::fromUtf16(u"evil.mp3\nforged line\u2028two\u202egpj.mp3");

const char* childVariable = "TAVLEN_LOG_LINE_CHILD";

} // namespace

// Run by OneLineLog below in a process of its own: the handler is process-wide, and only a real
// process shows what reaches standard error through Qt's own output.
TEST(LogLineChild, LogsTheName)
{
    if (!qEnvironmentVariableIsSet(childVariable))
        GTEST_SKIP() << "run as a child by OneLineLog";
    Support::installOneLineLogHandler();
    Support::installOneLineLogHandler(); // a second call must not loop the handler into itself
    qWarning().noquote() << "Skipping" << forgingName;
}

TEST(OneLineLog, ANameWithLineBreaksAndDirectionControlsWritesOneLineWithoutThem)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(childVariable), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("[%{type}] %{message}"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=LogLineChild.*")});
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();

    // Qt's own output as before (the pattern, standard error), the message cleaned. Qt may log
    // lines of its own about the test machine first.
    std::vector<std::string> lines;
    for (const QString& line : QString::fromUtf8(child.readAllStandardError()).split(u'\n')) {
        if (line.contains(u"evil") || line.contains(u"forged") || line.contains(u"gpj"))
            lines.push_back(line.toStdString());
    }
    EXPECT_EQ(lines, std::vector<std::string>{"[warning] Skipping evil.mp3?forged line?two?gpj.mp3"});
}

TEST(LogRules, TheDefaultShowsInfoAndAboveAndDebugCanBeSwitchedOn)
{
    QLoggingCategory ours("co.quorbel.tavlen.LogRulesTest");
    QLoggingCategory other("elsewhere.LogRulesTest");
    QLoggingCategory& plain = *QLoggingCategory::defaultCategory();

    Support::applyDefaultLogRules();
    for (const QLoggingCategory* category : {&ours, &other, &plain})
        EXPECT_EQ(levelsOf(*category), (Levels{false, true, true})) << category->categoryName();

    Support::applyDebugLogRules();
    EXPECT_EQ(levelsOf(ours), (Levels{true, true, true}));
    EXPECT_EQ(levelsOf(other), (Levels{false, true, true}));

    Support::applyDefaultLogRules();
    EXPECT_EQ(levelsOf(ours), (Levels{false, true, true}));
}
