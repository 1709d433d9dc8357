/*
 * Tests drive a SoftwareUpdater, its menu command and its settings tab through UpdaterRig. The rig
 * wires in an in-memory defaults store, a manual clock, a local fake HTTP server, a temporary
 * Updates folder, a fresh Ed25519 key pair and scripted prompts. A typical test sets defaults and
 * builds the updater, queues a feed and package on the server with publish, then runs one check
 * with checkAndWait. It then reads the prompts' recorded events and details, the server's request
 * list, the files left in the folder and the store. The last test calls UpdateSignature::verify
 * directly with keys from UpdaterTestKeys.
 */
#include "Shell/Updates/UpdateCommands.h"
#include "Updates/UpdateSignature.h"
#include "Updates/SoftwareUpdater.h"
#include "Settings/UpdatesSettingsView.h"

#include "TavlenTestSupport/FakeUpdatePrompts.h"

#include "NetworkTestSupport/EventLoop.h"
#include "NetworkTestSupport/FakeHTTPResponder.h"
#include "Support/InMemoryDefaults.h"
#include "Support/ManualClock.h"
#include "TestSupport/RunTask.h"
#include "TestSupport/TemporaryFolder.h"

#include <QAction>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimeZone>

#include <gtest/gtest.h>
#include <sodium.h>

using namespace std::chrono_literals;
using NetworkTestSupport::FakeHTTPResponder;

namespace {

// An Ed25519 key pair made for one test.
struct UpdaterTestKeys {
    // Both buffers are sized by libsodium's constants and stay zero-filled until the constructor
    // writes a pair into them. Each instance holds its own random pair, so a second
    // UpdaterTestKeys gives a key that does not match the rig's.
    QByteArray publicKey{crypto_sign_PUBLICKEYBYTES, '\0'};
    QByteArray secretKey{crypto_sign_SECRETKEYBYTES, '\0'};

    UpdaterTestKeys()
    {
        // sodium_init returns 0 on first start and 1 when already started, and a negative value
        // only on failure. This lets many key pairs be built in one test process.
        if (sodium_init() < 0)
            throw std::runtime_error("libsodium did not start");
        crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                            reinterpret_cast<unsigned char*>(secretKey.data()));
    }

    // The feed's statement for the release `version` of `length` bytes whose content is `bytes`.
    QByteArray signRelease(const QString& version, qint64 length, const QByteArray& bytes) const
    {
        // The statement is four newline-ended lines: a fixed tag, the version, the decimal length
        // and the lowercase hex SHA-256. For version "1.3.0" and the 6000-byte payload it reads
        // "tavlen-update\n1.3.0\n6000\n<64 hex>\n". Because all four are signed, changing any one
        // in the feed breaks verification.
        return sign("tavlen-update\n" + version.toUtf8() + '\n' + QByteArray::number(length) + '\n' +
                    QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() + '\n');
    }

    QByteArray sign(const QByteArray& bytes) const
    {
        // A detached Ed25519 signature always has crypto_sign_BYTES bytes, so the output-length
        // pointer is passed as null.
        QByteArray signature(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size(),
                             reinterpret_cast<const unsigned char*>(secretKey.constData()));
        return signature;
    }
};

// The sha256 field is hashed here from `content`, separately from whatever statement `signature`
// covers. This lets tests build feeds whose fields disagree with their signed statement. The
// signature goes in as base64.
QByteArray updaterTestFeed(const QString& version, const QUrl& url, qint64 length, const QByteArray& content,
                           const QByteArray& signature)
{
    return QStringLiteral(R"({"version":"%1","url":"%2","length":%3,"sha256":"%4","signature":"%5"})")
        // One pass, so a "%2F" in the address is not taken for a place holder.
        .arg(version, url.toString(), QString::number(length),
             QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()),
             QString::fromLatin1(signature.toBase64()))
        .toUtf8();
}

// Only the body is set, for the package download; the feed goes through FakeHTTPResponder::json
// instead.
FakeHTTPResponder::Response updaterTestBody(const QByteArray& body)
{
    FakeHTTPResponder::Response response;
    response.body = body;
    return response;
}

// The updater over a local feed server, a test key pair, the manual clock and scripted prompts.
struct UpdaterRig {
    Support::InMemoryDefaults defaults;
    Support::ManualClock clock;
    FakeHTTPResponder server;
    TestSupport::TemporaryFolder cache;
    UpdaterTestKeys keys;
    // Shared with the updater's environment, so the test reads the same events and details list
    // the updater wrote to.
    std::shared_ptr<TavlenTestSupport::FakeUpdatePrompts> prompts =
        std::make_shared<TavlenTestSupport::FakeUpdatePrompts>();
    // Filled only by the environment's openInstaller, so an empty list proves no installer was
    // launched.
    QList<QUrl> opened;
    // The environment's clock for dates; a successful check's lastUpdateCheckDate is compared
    // against this exact value.
    QDateTime now = QDateTime(QDate(2024, 12, 13), QTime(14, 5), QTimeZone::utc());
    // The 15-byte phrase repeated 400 times gives 6000 bytes, long enough for the flipped-byte
    // case to change index 100.
    const QByteArray payload = QByteArray("tavlen package ").repeated(400);
    // packageURL() reads this at call time, so a test must change it before publish for the feed
    // and queued path to use the new value.
    QString packagePath = QStringLiteral("/tavlen_1.3.0_amd64.deb");
    // Empty until make() runs. Each make() replaces the previous updater.
    std::unique_ptr<Tavlen::SoftwareUpdater> updater;

    // currentVersion "1.2.0" is what feed versions are compared with: "1.3.0" is offered, while
    // "1.2.0", "1.1.9" and "1.2" are not.
    Tavlen::SoftwareUpdater::Environment environment()
    {
        Tavlen::SoftwareUpdater::Environment environment;
        environment.defaults = &defaults;
        environment.sleeper = &clock;
        environment.prompts = prompts;
        // Launching the installer only records the URL in `opened` and adds an "open <local path>"
        // event. It always reports success, so the events list shows the offer and the open in the
        // order they happened.
        environment.openInstaller = [this](const QUrl& url) {
            opened.append(url);
            prompts->events.append(QStringLiteral("open ") + url.toLocalFile());
            return true;
        };
        environment.now = [this] { return now; };
        environment.downloadsFolder = updatesFolder();
        environment.currentVersion = QStringLiteral("1.2.0");
        return environment;
    }

    // Both paths start with "/", so resolving replaces any path of the server's base URL and keeps
    // only its scheme, host and port.
    QUrl feedURL() const { return server.baseURL().resolved(QUrl(QStringLiteral("/feed.json"))); }
    QUrl packageURL() const { return server.baseURL().resolved(QUrl(packagePath)); }
    QString updatesFolder() const { return cache.filePath(QStringLiteral("Updates")); }

    // Defaults set on the rig before this call are already in the store when the updater is built,
    // which the start-value tests rely on.
    Tavlen::SoftwareUpdater& make(Tavlen::SoftwareUpdater::BuildEntries entries)
    {
        updater = std::make_unique<Tavlen::SoftwareUpdater>(std::move(entries), environment());
        return *updater;
    }
    Tavlen::SoftwareUpdater& makeConfigured()
    {
        // The two build entries are the feed address and the base64 of the rig's public key, both
        // non-empty, unlike the unconfigured cases.
        return make({feedURL().toString(), QString::fromLatin1(keys.publicKey.toBase64())});
    }

    // The feed names `version` at packageURL() with `length` and the SHA-256 of `signed_`, all
    // signed; the server sends `served` for the package.
    void publish(const QByteArray& signed_, const QByteArray& served, qint64 length, const QString& version = "1.3.0")
    {
        // The statement signs `signed_` and `length`, while the server sends `served` for the
        // package. For example, serving 5990 bytes against a signed 6000 gives the "shorter than
        // announced" case.
        server.enqueue("/feed.json", FakeHTTPResponder::json(updaterTestFeed(
                                         version, packageURL(), length, signed_, keys.signRelease(version, length, signed_))));
        // The path is queued in fully encoded form, so a path such as "/a/..%2F..%2Fautostart.sh"
        // keeps its "%2F" rather than turning into real slashes.
        server.enqueue(packageURL().path(QUrl::FullyEncoded).toUtf8(), updaterTestBody(served));
    }

    // A signed feed naming `version`, for checks that end before any download.
    QByteArray signedFeed(const QString& version) const
    {
        // A length of 5 and the content "x" make a consistent signed statement, but none of the
        // callers download it. Only the version decides the outcome.
        return updaterTestFeed(version, packageURL(), 5, "x", keys.signRelease(version, 5, "x"));
    }

    // Starts a user check and waits (bounded) until it has ended.
    void checkAndWait()
    {
        // checkForUpdates must clear canCheckForUpdates at once; the assert after it proves the
        // check started before any event loop ran.
        updater->checkForUpdates();
        ASSERT_FALSE(updater->canCheckForUpdates());
        // spinUntil is bounded, so a check that never ends fails here instead of hanging. The
        // pending tasks and Qt events run afterwards so any prompt raised at the end is recorded
        // before the caller asserts.
        ASSERT_TRUE(NetworkTestSupport::spinUntil([this] { return updater->canCheckForUpdates(); }));
        TestSupport::runPending();
        QCoreApplication::processEvents();
    }

    QStringList filesInUpdates() const
    {
        // Hidden and system entries are listed too, so a leftover file whose name starts with a
        // dot still counts as a file left behind.
        return QDir(updatesFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
};

TEST(UpdaterTest, WithoutBothBuildEntriesNothingIsConfigured)
{
    // In each case one entry is empty, or both are. Every case must leave the updater
    // unconfigured.
    const QList<std::pair<const char*, Tavlen::SoftwareUpdater::BuildEntries>> cases{
        {"noFeed", {QString(), QStringLiteral("a2V5")}},
        {"noKey", {QStringLiteral("https://updates.example/feed.json"), QString()}},
        {"neither", {}},
    };
    for (const auto& [id, entries] : cases) {
        SCOPED_TRACE(id);
        UpdaterRig rig;
        Tavlen::SoftwareUpdater& updater = rig.make(entries);
        Tavlen::UpdateCommands commands(updater);
        Tavlen::UpdatesSettingsView view(updater);

        // Each entry point is tried, and the clock passes the one-minute and daily delays.
        // Afterwards nothing may be stored, requested or enabled.
        updater.checkForUpdates();
        updater.setAutomaticallyChecksForUpdates(false);
        updater.setAutomaticallyDownloadsUpdates(true);
        // 25 hours is past both the first automatic check at one minute and the daily one, so any
        // scheduled check would have run by now.
        rig.clock.advance(25h);
        TestSupport::runPending();

        EXPECT_FALSE(updater.isConfigured());
        EXPECT_FALSE(updater.isStarted());
        EXPECT_FALSE(updater.canCheckForUpdates());
        EXPECT_FALSE(updater.automaticallyChecksForUpdates());
        EXPECT_FALSE(updater.automaticallyDownloadsUpdates());
        EXPECT_FALSE(updater.lastUpdateCheckDate());
        EXPECT_TRUE(rig.defaults.value(Tavlen::SoftwareUpdater::automaticChecksKey()).isNull());
        EXPECT_TRUE(rig.defaults.value(Tavlen::SoftwareUpdater::automaticDownloadsKey()).isNull());
        EXPECT_TRUE(rig.server.requests.isEmpty());
        EXPECT_FALSE(commands.checkForUpdates()->isEnabled());
        // isEnabledTo(&view) is false when the control or any widget between it and the view is
        // disabled, whether or not the view is shown.
        for (const char* name : {"updates.autoCheck", "updates.autoDownload", "updates.checkNow"}) {
            auto* control = view.findChild<QWidget*>(QString::fromLatin1(name));
            ASSERT_NE(control, nullptr) << name;
            EXPECT_FALSE(control->isEnabledTo(&view)) << name;
        }
        EXPECT_FALSE(view.findChild<QCheckBox*>(QStringLiteral("updates.autoCheck"))->isChecked());
        EXPECT_EQ(Tavlen::UpdatesSettingsView::lastCheckedText(updater.lastUpdateCheckDate()), QStringLiteral("Never"));
    }
}

TEST(UpdaterTest, TheValuesStartFromTheStore)
{
    UpdaterRig rig;
    // Automatic checks are left unset and still read as on. The stored ISO date with "Z" is read
    // as UTC.
    rig.defaults.set(Tavlen::SoftwareUpdater::automaticDownloadsKey(), true);
    rig.defaults.set(Tavlen::SoftwareUpdater::lastCheckDateKey(), QStringLiteral("2024-11-02T08:30:00Z"));

    Tavlen::SoftwareUpdater& updater = rig.makeConfigured();

    EXPECT_TRUE(updater.isConfigured());
    EXPECT_TRUE(updater.canCheckForUpdates());
    EXPECT_TRUE(updater.automaticallyChecksForUpdates());
    EXPECT_TRUE(updater.automaticallyDownloadsUpdates());
    ASSERT_TRUE(updater.lastUpdateCheckDate());
    EXPECT_EQ(*updater.lastUpdateCheckDate(), QDateTime(QDate(2024, 11, 2), QTime(8, 30), QTimeZone::utc()));
}

TEST(UpdaterTest, AnUnreadableLastCheckDateIsNone)
{
    // Neither a string that is not a date nor an integer is taken as a last check date.
    for (const QVariant& stored : {QVariant(QStringLiteral("yesterday")), QVariant(qint64(1700000000))}) {
        UpdaterRig rig;
        rig.defaults.set(Tavlen::SoftwareUpdater::lastCheckDateKey(), stored);
        EXPECT_FALSE(rig.makeConfigured().lastUpdateCheckDate());
    }
}

TEST(UpdaterTest, EachValueReportsItsOwnChangeWhereverItWasMade)
{
    UpdaterRig rig;
    Tavlen::SoftwareUpdater& updater = rig.makeConfigured();
    QSignalSpy checksChanged(&updater, &Tavlen::SoftwareUpdater::automaticallyChecksForUpdatesChanged);
    QSignalSpy downloadsChanged(&updater, &Tavlen::SoftwareUpdater::automaticallyDownloadsUpdatesChanged);
    QSignalSpy canCheckChanged(&updater, &Tavlen::SoftwareUpdater::canCheckForUpdatesChanged);
    QSignalSpy dateChanged(&updater, &Tavlen::SoftwareUpdater::lastUpdateCheckDateChanged);

    updater.setAutomaticallyChecksForUpdates(false);
    EXPECT_FALSE(updater.automaticallyChecksForUpdates());
    EXPECT_EQ(checksChanged.count(), 1);
    // The default in valueOr is true, so this passes only if false was really written to the
    // store.
    EXPECT_FALSE(rig.defaults.boolValue(Tavlen::SoftwareUpdater::automaticChecksKey()).valueOr(true));

    // A change made elsewhere, in the store, reads at once and reports its own value only.
    rig.defaults.set(Tavlen::SoftwareUpdater::automaticDownloadsKey(), true);
    EXPECT_TRUE(updater.automaticallyDownloadsUpdates());
    EXPECT_EQ(downloadsChanged.count(), 1);
    EXPECT_EQ(checksChanged.count(), 1);
    EXPECT_EQ(canCheckChanged.count(), 0);
    EXPECT_EQ(dateChanged.count(), 0);
}

TEST(UpdaterTest, ANewerSignedFileIsOpenedOnlyAfterInstall)
{
    for (const bool downloadsFirst : {false, true}) {
        SCOPED_TRACE(downloadsFirst ? "automatic downloads" : "download after the offer");
        UpdaterRig rig;
        rig.defaults.set(Tavlen::SoftwareUpdater::automaticDownloadsKey(), downloadsFirst);
        rig.makeConfigured();
        // The package is signed and served unchanged, with the length the feed announces.
        rig.publish(rig.payload, rig.payload, rig.payload.size());

        rig.checkAndWait();

        const QString kept = QDir(rig.updatesFolder()).filePath(QStringLiteral("Tavlen-1.3.0.deb"));
        // In both modes the offer comes before the open. With automatic downloads the file is
        // fetched before the offer, but it is opened only after the install answer.
        EXPECT_EQ(rig.prompts->events, (QStringList{QStringLiteral("offer 1.3.0"), QStringLiteral("open ") + kept}));
        EXPECT_EQ(rig.filesInUpdates(), QStringList{QStringLiteral("Tavlen-1.3.0.deb")});
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), rig.payload);
        // Exactly two requests, the feed and the package; the package is never fetched twice.
        ASSERT_EQ(rig.server.requests.size(), 2);
    }
}

TEST(UpdaterTest, LaterOpensNothing)
{
    for (const bool downloadsFirst : {false, true}) {
        SCOPED_TRACE(downloadsFirst ? "automatic downloads" : "download after the offer");
        UpdaterRig rig;
        // The scripted prompts now answer the install offer with "later".
        rig.prompts->answersInstall = false;
        rig.defaults.set(Tavlen::SoftwareUpdater::automaticDownloadsKey(), downloadsFirst);
        rig.makeConfigured();
        rig.publish(rig.payload, rig.payload, rig.payload.size());

        rig.checkAndWait();

        EXPECT_EQ(rig.prompts->events, QStringList{QStringLiteral("offer 1.3.0")});
        EXPECT_TRUE(rig.opened.isEmpty());
        // Without automatic downloads, nothing is fetched past the feed.
        EXPECT_EQ(rig.server.requests.size(), downloadsFirst ? 2 : 1);
    }
}

// Each case ends with no file in the folder and no installer opened. The last event depends on the
// mode: a failure during an automatic download reports a failed check, and one after the offer
// reports a failed install.
TEST(UpdaterTest, AFileThatDoesNotVerifyIsDeletedAndNeverOpened)
{
    struct Case {
        const char* id;
        bool automaticDownloads;
        QByteArray (*served)(const QByteArray& payload);
        qsizetype announcedShortBy;
        QString expectedDetail;
    };
    const auto flipped = [](const QByteArray& payload) {
        QByteArray bytes = payload;
        // Toggling one bit keeps the length at 6000 but changes the hash. The signed statement
        // then no longer matches, so the detail is the signature message.
        bytes[100] = char(bytes[100] ^ 0x01);
        return bytes;
    };
    const auto same = [](const QByteArray& payload) { return payload; };
    const auto shorter = [](const QByteArray& payload) { return payload.left(payload.size() - 10); };
    const QString badSignature = QStringLiteral("The downloaded update is not signed by the makers of Tavlen.");
    const QList<Case> cases{
        {"flippedByte", false, flipped, 0, badSignature},
        {"flippedByteDownloadedFirst", true, flipped, 0, badSignature},
        {"bodyLongerThanAnnounced", true, same, 1, QStringLiteral("The update server sent more data than expected.")},
        {"bodyShorterThanAnnounced", false, shorter, 0,
         QStringLiteral("The downloaded update is shorter than announced.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        UpdaterRig rig;
        rig.defaults.set(Tavlen::SoftwareUpdater::automaticDownloadsKey(), c.automaticDownloads);
        rig.makeConfigured();
        // The feed and statement describe the first `length` bytes of the payload, while `served`
        // decides what the server actually sends.
        const qint64 length = rig.payload.size() - c.announcedShortBy;
        rig.publish(rig.payload.left(length), c.served(rig.payload), length);

        rig.checkAndWait();

        EXPECT_TRUE(rig.opened.isEmpty());
        EXPECT_TRUE(rig.filesInUpdates().isEmpty()) << rig.filesInUpdates().join(u',').toStdString();
        const QString message = c.automaticDownloads ? QStringLiteral("tell The update check failed.")
                                                     : QStringLiteral("tell The update could not be installed.");
        EXPECT_EQ(rig.prompts->events.last(), message);
        EXPECT_EQ(rig.prompts->details.value(0), c.expectedDetail);
    }
}

TEST(UpdaterTest, AFeedThatCannotBeUsedEndsInOneMessage)
{
    struct Case {
        const char* id;
        FakeHTTPResponder::Response response;
        QString detail;
    };
    UpdaterTestKeys keys;
    // The signature has the right size once decoded but covers other bytes. Each feed case
    // therefore fails on its named field before any signature check.
    const QByteArray signature = keys.sign("x").toBase64();
    // Sixty-four 'a' characters make a well-formed hex SHA-256, so this field never causes the
    // failure itself.
    const QByteArray sha = R"(,"sha256":")" + QByteArray(64, 'a') + '"';
    const auto feed = [&](const QByteArray& body) { return FakeHTTPResponder::json(body); };
    const QString unreadable = QStringLiteral("The update information could not be read: %1.");
    // sha256NotHex has the right length with one non-hex character. shortSignature's "AAAA"
    // decodes to three bytes. The cap case is 64 KiB plus one byte of spaces. A redirect is
    // reported and not followed, which keeps the request count at one.
    const QList<Case> cases{
        {"garbage", feed("<html>not json"), unreadable.arg(QStringLiteral("not a JSON object"))},
        {"missingSignature", feed(R"({"version":"1.3","url":"http://127.0.0.1/x","length":5)" + sha + "}"),
         unreadable.arg(QStringLiteral("signature"))},
        {"versionNotAVersion", feed(R"({"version":"soon","url":"http://127.0.0.1/x","length":5)" + sha +
                                    R"(,"signature":")" + signature + "\"}"),
         unreadable.arg(QStringLiteral("version"))},
        {"lengthOverTheCap", feed(R"({"version":"1.3","url":"http://127.0.0.1/x","length":268435457)" + sha +
                                  R"(,"signature":")" + signature + "\"}"),
         unreadable.arg(QStringLiteral("length"))},
        {"lengthNotWhole", feed(R"({"version":"1.3","url":"http://127.0.0.1/x","length":2.5)" + sha +
                                R"(,"signature":")" + signature + "\"}"),
         unreadable.arg(QStringLiteral("length"))},
        {"missingSha256", feed(R"({"version":"1.3","url":"http://127.0.0.1/x","length":5,"signature":")" +
                               signature + "\"}"),
         unreadable.arg(QStringLiteral("sha256"))},
        {"sha256NotHex", feed(R"({"version":"1.3","url":"http://127.0.0.1/x","length":5,"sha256":")" +
                              QByteArray(63, 'a') + R"(g","signature":")" + signature + "\"}"),
         unreadable.arg(QStringLiteral("sha256"))},
        {"shortSignature", feed(R"({"version":"1.3","url":"http://127.0.0.1/x","length":5)" + sha +
                                R"(,"signature":"AAAA"})"),
         unreadable.arg(QStringLiteral("signature"))},
        {"redirect", FakeHTTPResponder::redirect("/elsewhere.json"),
         QStringLiteral("The update server sent a redirect, which is not followed.")},
        {"notFound", FakeHTTPResponder::notFound(), QStringLiteral("The update server answered with status 404.")},
        {"overTheFeedCap", feed(QByteArray(64 * 1024 + 1, ' ')),
         QStringLiteral("The update server sent more data than expected.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        UpdaterRig rig;
        rig.makeConfigured();
        rig.server.enqueue("/feed.json", c.response);

        rig.checkAndWait();

        // Every unusable feed gives exactly one "tell" event and one detail. No date is saved and
        // the package is never requested.
        EXPECT_EQ(rig.prompts->events, QStringList{QStringLiteral("tell The update check failed.")});
        EXPECT_EQ(rig.prompts->details, QStringList{c.detail});
        EXPECT_FALSE(rig.updater->lastUpdateCheckDate());
        EXPECT_EQ(rig.server.requests.size(), 1);
        EXPECT_TRUE(rig.opened.isEmpty());
    }
}

TEST(UpdaterTest, NothingOfAFeedCountsUnlessItsStatementIsSigned)
{
    struct Case {
        const char* id;
        // Each case changes one field of the feed so that it no longer matches the statement: the
        // version, the length (by one), the hashed content, or the key that signed it.
        QString version;            // what the feed says
        QString signedVersion;      // what the statement says
        qint64 lengthDelta;         // added to the signed length in the feed
        QByteArray content;         // whose SHA-256 the feed names
        bool signedByAnotherKey;
    };
    const QByteArray payload = QByteArray("tavlen package ").repeated(400);
    const QList<Case> cases{
        {"anotherKey", QStringLiteral("1.3.0"), QStringLiteral("1.3.0"), 0, payload, true},
        // An old release passed off as a new one.
        {"versionRaised", QStringLiteral("9.0.0"), QStringLiteral("1.1.0"), 0, payload, false},
        {"lengthChanged", QStringLiteral("1.3.0"), QStringLiteral("1.3.0"), 1, payload, false},
        {"otherContent", QStringLiteral("1.3.0"), QStringLiteral("1.3.0"), 0, payload + "!", false},
        // Not newer, but that is only known once the feed is known to be genuine.
        {"notNewerAndUnsigned", QStringLiteral("1.2.0"), QStringLiteral("1.2.0"), 0, payload, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        UpdaterRig rig;
        rig.makeConfigured();
        // A new pair is made on every pass, so it never matches the rig's key.
        const UpdaterTestKeys other;
        const UpdaterTestKeys& signer = c.signedByAnotherKey ? other : rig.keys;
        // The statement always signs the real payload, its 6000-byte length and signedVersion.
        // Only the feed's own fields vary.
        rig.server.enqueue("/feed.json", FakeHTTPResponder::json(updaterTestFeed(
                                             c.version, rig.packageURL(), payload.size() + c.lengthDelta, c.content,
                                             signer.signRelease(c.signedVersion, payload.size(), payload))));

        rig.checkAndWait();

        EXPECT_EQ(rig.prompts->events, QStringList{QStringLiteral("tell The update check failed.")});
        EXPECT_EQ(rig.prompts->details,
                  QStringList{QStringLiteral("The update information is not signed by the makers of Tavlen.")});
        EXPECT_FALSE(rig.updater->lastUpdateCheckDate());
        EXPECT_EQ(rig.server.requests.size(), 1);
        EXPECT_TRUE(rig.filesInUpdates().isEmpty());
    }
}

TEST(UpdaterTest, TheKeptFileIsNamedAfterTheSignedVersionNotTheAddress)
{
    // The kept name comes from the signed version whatever the address path is, including a
    // percent-encoded "..".
    for (const char* path : {"/tavlen_1.3.0_amd64.deb", "/files/Tavlen.desktop", "/get", "/a/..%2F..%2Fautostart.sh"}) {
        SCOPED_TRACE(path);
        UpdaterRig rig;
        rig.packagePath = QString::fromLatin1(path);
        rig.makeConfigured();
        // Another file already has the name: it is kept, the download takes the next one.
        rig.cache.write(QStringLiteral("Updates/Tavlen-1.3.0.deb"), "other");
        rig.publish(rig.payload, rig.payload, rig.payload.size());

        rig.checkAndWait();

        const QString kept = QDir(rig.updatesFolder()).filePath(QStringLiteral("Tavlen-1.3.0-2.deb"));
        EXPECT_EQ(rig.prompts->events, (QStringList{QStringLiteral("offer 1.3.0"), QStringLiteral("open ") + kept}));
        // The listing is sorted by name, and "-" sorts before ".", so "Tavlen-1.3.0-2.deb" comes
        // first.
        EXPECT_EQ(rig.filesInUpdates(), (QStringList{QStringLiteral("Tavlen-1.3.0-2.deb"), QStringLiteral("Tavlen-1.3.0.deb")}));
    }
}

TEST(UpdaterTest, APlainAddressOutsideThePrivateNetworkIsNeverFetched)
{
    UpdaterRig rig;
    // A plain http address on a public host name, with a valid key, so only the address can end
    // the check.
    rig.make({QStringLiteral("http://updates.example.com/feed.json"), QString::fromLatin1(rig.keys.publicKey.toBase64())});

    rig.updater->checkForUpdates();
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return rig.updater->canCheckForUpdates(); }));

    EXPECT_EQ(rig.prompts->details,
              QStringList{QStringLiteral("The update address is not secure; updates are fetched over https only.")});
}

TEST(UpdaterTest, ASilentServerIsGivenUpAfterTenSeconds)
{
    UpdaterRig rig;
    rig.makeConfigured();
    FakeHTTPResponder::Response stalled;
    stalled.stall = true;
    // A stalled response never answers, so only the updater's timeout on the manual clock can end
    // the check.
    rig.server.enqueue("/feed.json", stalled);

    rig.updater->checkForUpdates();
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return rig.server.requests.size() == 1; }));
    // At nine seconds the check is still running. One more second ends it with the timeout detail.
    rig.clock.advance(9s);
    TestSupport::runPending();
    EXPECT_FALSE(rig.updater->canCheckForUpdates());
    rig.clock.advance(1s);
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return rig.updater->canCheckForUpdates(); }));

    EXPECT_EQ(rig.prompts->details, QStringList{QStringLiteral("The update server did not answer in time.")});
}

TEST(UpdaterTest, AVersionThatIsNotNewerIsNotOfferedButCountsAsACheck)
{
    // An equal version, an older one and "1.2", which compares equal to "1.2.0", are all treated
    // as not newer.
    for (const QString& version : {QStringLiteral("1.2.0"), QStringLiteral("1.1.9"), QStringLiteral("1.2")}) {
        SCOPED_TRACE(version.toStdString());
        UpdaterRig rig;
        rig.makeConfigured();
        QSignalSpy dateChanged(rig.updater.get(), &Tavlen::SoftwareUpdater::lastUpdateCheckDateChanged);
        rig.publish(rig.payload, rig.payload, rig.payload.size(), version);

        rig.checkAndWait();

        // Not newer still counts as a completed check: the date becomes rig.now, its signal fires
        // once and nothing is downloaded.
        EXPECT_EQ(rig.prompts->events, QStringList{QStringLiteral("tell You’re up to date.")});
        ASSERT_TRUE(rig.updater->lastUpdateCheckDate());
        EXPECT_EQ(*rig.updater->lastUpdateCheckDate(), rig.now);
        EXPECT_EQ(dateChanged.count(), 1);
        EXPECT_EQ(rig.server.requests.size(), 1);
    }
}

TEST(UpdaterTest, AutomaticChecksRunAfterAMinuteThenDailyAndOnlyLog)
{
    UpdaterRig rig;
    // Every request gets a signed feed for 1.0.0, which is older than 1.2.0, so no check ever
    // offers anything.
    rig.server.respond = [&](const FakeHTTPResponder::Request&) {
        return FakeHTTPResponder::json(rig.signedFeed(QStringLiteral("1.0.0")));
    };
    rig.makeConfigured();

    // Nothing is requested at 59 seconds; the first automatic check starts at exactly one minute.
    rig.clock.advance(59s);
    TestSupport::runPending();
    EXPECT_TRUE(rig.server.requests.isEmpty());
    rig.clock.advance(1s);
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return rig.updater->canCheckForUpdates(); }));
    EXPECT_EQ(rig.server.requests.size(), 1);

    // The next check comes 24 hours after the first, not one second earlier.
    rig.clock.advance(24h - 1s);
    TestSupport::runPending();
    EXPECT_EQ(rig.server.requests.size(), 1);
    rig.clock.advance(1s);
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return rig.server.requests.size() == 2; }));
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return rig.updater->canCheckForUpdates(); }));

    // Turned off, no more checks come.
    rig.updater->setAutomaticallyChecksForUpdates(false);
    rig.clock.advance(48h);
    TestSupport::runPending();
    EXPECT_EQ(rig.server.requests.size(), 2);
    // Automatic checks raise no prompt, not even "up to date".
    EXPECT_TRUE(rig.prompts->events.isEmpty());
}

TEST(UpdaterTest, CheckForUpdatesFollowsCanCheck)
{
    UpdaterRig rig;
    rig.makeConfigured();
    Tavlen::UpdateCommands commands(*rig.updater);
    EXPECT_TRUE(commands.checkForUpdates()->isEnabled());
    // A held response keeps the request open until releaseHeld, so the test can look at the
    // command while the check is running.
    FakeHTTPResponder::Response held = FakeHTTPResponder::json("{}");
    held.hold = true;
    rig.server.enqueue("/feed.json", held);

    commands.checkForUpdates()->trigger();
    // heldCount reaching 1 proves the request reached the server before the command's state is
    // read.
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return rig.server.heldCount() == 1; }));
    TestSupport::runPending();
    EXPECT_FALSE(commands.checkForUpdates()->isEnabled());
    // The command is only disabled during a check; its label stays the same.
    EXPECT_EQ(commands.checkForUpdates()->text(), QStringLiteral("Check for Updates…"));

    rig.server.releaseHeld();
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return commands.checkForUpdates()->isEnabled(); }));
}

TEST(UpdatesSettingsViewTest, TheControlsFollowTheUpdater)
{
    UpdaterRig rig;
    // Automatic checks are stored as off, so the automatic-download toggle starts disabled.
    rig.defaults.set(Tavlen::SoftwareUpdater::automaticChecksKey(), false);
    rig.makeConfigured();
    Tavlen::UpdatesSettingsView view(*rig.updater);
    auto* autoCheck = view.findChild<QCheckBox*>(QStringLiteral("updates.autoCheck"));
    auto* autoDownload = view.findChild<QCheckBox*>(QStringLiteral("updates.autoDownload"));
    auto* checkNow = view.findChild<QPushButton*>(QStringLiteral("updates.checkNow"));
    ASSERT_TRUE(autoCheck && autoDownload && checkNow);
    QLabel* lastChecked = nullptr;
    // Before any check, the last-check label is the only one showing "Never", which is how it is
    // found.
    for (QLabel* label : view.findChildren<QLabel*>())
        if (label->text() == u"Never")
            lastChecked = label;
    ASSERT_NE(lastChecked, nullptr);

    EXPECT_TRUE(autoCheck->isEnabledTo(&view));
    EXPECT_FALSE(autoCheck->isChecked());
    EXPECT_FALSE(autoDownload->isEnabledTo(&view));

    autoCheck->click();
    EXPECT_TRUE(autoCheck->isChecked());
    // Turning on automatic checks enables the download toggle and writes the new value to the
    // store.
    EXPECT_TRUE(autoDownload->isEnabledTo(&view));
    EXPECT_TRUE(rig.defaults.boolValue(Tavlen::SoftwareUpdater::automaticChecksKey()).valueOr(false));

    autoDownload->click();
    EXPECT_TRUE(autoDownload->isChecked());
    EXPECT_TRUE(rig.updater->automaticallyDownloadsUpdates());

    // "Check Now" is off while a check runs; the date shows when it has ended.
    FakeHTTPResponder::Response held = FakeHTTPResponder::json(
        rig.signedFeed(QStringLiteral("1.2.0")));
    held.hold = true;
    rig.server.enqueue("/feed.json", held);
    EXPECT_TRUE(checkNow->isEnabled());
    checkNow->click();
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return rig.server.heldCount() == 1; }));
    TestSupport::runPending();
    EXPECT_FALSE(checkNow->isEnabled());
    rig.server.releaseHeld();
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return checkNow->isEnabled(); }));

    const QLocale locale = QLocale::system();
    const QDateTime local = rig.now.toLocalTime();
    // The label shows the check time in local time: the date as "d MMM yyyy", then the system
    // locale's short time.
    EXPECT_EQ(lastChecked->text(), locale.toString(local.date(), QStringLiteral("d MMM yyyy")) + u' ' +
                                        locale.toString(local.time(), QLocale::ShortFormat));
}

TEST(UpdatesSettingsViewTest, AnUnconfiguredBuildSaysWhyTheTabIsGreyedOut)
{
    for (const bool configured : {false, true}) {
        SCOPED_TRACE(configured ? "configured" : "unconfigured");
        UpdaterRig rig;
        if (configured)
            rig.makeConfigured();
        else
            rig.make({});
        Tavlen::UpdatesSettingsView view(*rig.updater);
        auto* why = view.findChild<QLabel*>(QStringLiteral("updates.notConfigured"));
        ASSERT_NE(why, nullptr);
        EXPECT_EQ(why->text(), QStringLiteral("Updates are not configured in this build."));
        // The explanation label exists in both builds but is visible only when the build is
        // unconfigured.
        EXPECT_EQ(why->isVisibleTo(&view), !configured);
        EXPECT_EQ(view.findChild<QCheckBox*>(QStringLiteral("updates.autoCheck"))->isEnabledTo(&view), configured);
    }
}

TEST(UpdatesSettingsViewTest, ATogglesClickDoesNotKeepAValueTheUpdaterRefused)
{
    UpdaterRig rig;
    rig.make({});
    Tavlen::UpdatesSettingsView view(*rig.updater);
    auto* autoCheck = view.findChild<QCheckBox*>(QStringLiteral("updates.autoCheck"));
    // Disabled in the unconfigured build; even a forced click shows the updater's value again.
    autoCheck->setEnabled(true);
    autoCheck->parentWidget()->setEnabled(true);
    autoCheck->click();
    // The unconfigured updater keeps automatic checks off, and the box shows that value again
    // after the click.
    EXPECT_FALSE(autoCheck->isChecked());
}

TEST(UpdateSignatureTest, OnlyTheRightKeyAndBytesVerify)
{
    const UpdaterTestKeys keys;
    const QByteArray bytes("release bytes");
    const QByteArray signature = keys.sign(bytes);

    // Only the original bytes with the matching public key verify. A changed byte or another
    // pair's key fails.
    EXPECT_TRUE(Tavlen::UpdateSignature::verify(bytes, signature, keys.publicKey));
    EXPECT_FALSE(Tavlen::UpdateSignature::verify(bytes + '!', signature, keys.publicKey));
    EXPECT_FALSE(Tavlen::UpdateSignature::verify(bytes, signature, UpdaterTestKeys().publicKey));
    // A key or signature of another size verifies nothing, even when its first bytes are right.
    EXPECT_FALSE(Tavlen::UpdateSignature::verify(bytes, signature, keys.publicKey + 'x'));
    // An Ed25519 public key is 32 bytes, so left(31) is one byte short and the key with an extra
    // 'x' is one byte long.
    EXPECT_FALSE(Tavlen::UpdateSignature::verify(bytes, signature, keys.publicKey.left(31)));
    EXPECT_FALSE(Tavlen::UpdateSignature::verify(bytes, signature + 'x', keys.publicKey));
}

} // namespace
