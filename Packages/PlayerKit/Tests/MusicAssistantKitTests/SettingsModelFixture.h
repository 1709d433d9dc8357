// The settings model over in-memory defaults, the in-memory keychain on a queue of the test's own,
// a fake Wi-Fi network and a scripted connection test. The scripted test records each run (its
// arguments and cancellation token) and answers only when the test releases it; it does not
// watch the cancellation itself, so a released outcome after a cancel is a late outcome the
// model must drop. Teardown answers what is left and lets every keychain answer apply.
#pragma once

#include "MusicAssistantKit/Settings/KeychainQueue.h"
#include "MusicAssistantKit/Settings/MusicAssistantActiveServer.h"
#include "MusicAssistantKit/Settings/MusicAssistantSettingsModel.h"
#include "MusicAssistantKit/Settings/MusicAssistantTokenStoreError.h"

#include "MusicAssistantKitTestSupport/FakeWiFiNetwork.h"
#include "MusicAssistantKitTestSupport/InMemoryMusicAssistantTokenStore.h"

#include "Support/Completion.h"
#include "Support/InMemoryDefaults.h"

#include "TestSupport/RunTask.h"

#include "QtPrinting.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QThread>

#include <memory>

namespace MusicAssistantKitSettingsTesting {

using MusicAssistantKit::InMemoryMusicAssistantTokenStore;
using MusicAssistantKit::MusicAssistantConnectionTest;
using MusicAssistantKit::MusicAssistantServerConfiguration;
using MusicAssistantKit::MusicAssistantSettingsModel;
using MusicAssistantKit::MusicAssistantToken;

// One run of the scripted connection test.
struct SettingsModelRun {
    // The fields hold the arguments of one call as passed, so tests can check what the model asked
    // for.
    QUrl url;
    std::optional<QString> knownServerID;
    std::optional<MusicAssistantToken> typedToken;
    MusicAssistantConnectionTest::LoadStored loadStored;
    // The token passed in; the scripted test never reads it, so tests check isCancelled() on it
    // directly.
    Support::CancellationToken cancel;
    // Resolved once, by release() or by the fixture's destructor; its value becomes the run's
    // outcome.
    Support::Completion<std::optional<MusicAssistantConnectionTest::Outcome>> gate;
    // Set by release() so that the destructor does not resolve the gate a second time.
    bool released = false;
};

// The shared pointer is a coroutine parameter and so is copied into the frame, which keeps the run
// alive until the gate answers, whatever happens to runs.
inline QCoro::Task<std::optional<MusicAssistantConnectionTest::Outcome>>
settingsModelAwaitGate(std::shared_ptr<SettingsModelRun> run)
{
    auto waiting = run->gate.wait();
    co_return co_await std::move(waiting);
}

// The server information of a connected outcome.
inline MusicAssistantKit::MAServerInfo settingsModelInfo(const QString& serverID, std::optional<QString> name = std::nullopt,
                                                         std::optional<QString> version = std::nullopt)
{
    // Value-initialized, then filled; every info built here reports schema 65 with a minimum of
    // 28.
    MusicAssistantKit::MAServerInfo info{};
    info.serverID = serverID;
    info.serverVersion = std::move(version);
    info.schemaVersion = 65;
    info.minSupportedSchemaVersion = 28;
    info.name = std::move(name);
    return info;
}

inline MusicAssistantServerConfiguration settingsModelServer(const QString& name, const QString& url,
                                                             std::optional<QString> serverID = std::nullopt,
                                                             QStringList networks = {})
{
    // Each call makes a new random id, so two calls with the same arguments give two servers with
    // distinct ids.
    return MusicAssistantServerConfiguration{QUuid::createUuid(), name,
                                             MusicAssistantKit::MusicAssistantServerAddress{QUrl(url), std::move(serverID)},
                                             std::move(networks)};
}

class SettingsModelFixture : public ::testing::Test {
protected:
    SettingsModelFixture()
    {
        // The in-memory factory, kept so the wrapper below can hand every account its in-memory
        // store.
        auto stores = keychain->factory();
        // Existence checks of the accounts in `failingChecks` throw keychain(-25300).
        MusicAssistantKit::MusicAssistantTokenStoreFactory factory =
            [stores, keychain = keychain, failing = failingChecks](const QString& account)
            -> std::shared_ptr<MusicAssistantKit::MusicAssistantTokenStore> {
            // The set is read each time a store is made, so an account added to failingChecks
            // after construction still gets the failing check.
            if (failing->contains(account))
                return std::make_shared<FailingCheckStore>(stores(account));
            return stores(account);
        };
        // The model is built last, after every member it takes has been constructed.
        model = std::make_unique<MusicAssistantSettingsModel>(
            MusicAssistantKit::MusicAssistantServerStore(defaults), std::move(factory), scriptedRun(), active, &wifi,
            queue);
        // Counts every serversSaved emission; tests compare this counter with zero or with the
        // number of edits made.
        QObject::connect(model.get(), &MusicAssistantSettingsModel::serversSaved, [this] { ++serversChangedCalls; });
    }

    ~SettingsModelFixture() override
    {
        // Answers every run a test left open with no outcome, so no connection-test coroutine
        // stays suspended past the fixture.
        for (const auto& run : std::as_const(runs)) {
            if (!run->released)
                run->gate.resolve(std::nullopt);
        }
        // Waits for the model's test and keychain work before destroying it.
        TestSupport::runTask(model->waitForTest());
        TestSupport::runTask(model->waitForKeychain());
        // The model goes first, and the work it left pending is drained before the members it used
        // are destroyed after this body.
        model.reset();
        TestSupport::runPending();
    }

    MusicAssistantSettingsModel::ConnectionTestRun scriptedRun()
    {
        // Captures this, so every model given this function, including one a test builds itself,
        // must be gone before the fixture.
        return [this](QUrl url, std::optional<QString> known, std::optional<MusicAssistantToken> typed,
                      MusicAssistantConnectionTest::LoadStored load, Support::CancellationToken cancel) {
            auto run = std::make_shared<SettingsModelRun>();
            run->url = std::move(url);
            run->knownServerID = std::move(known);
            run->typedToken = std::move(typed);
            run->loadStored = std::move(load);
            run->cancel = std::move(cancel);
            // Runs are appended in call order; release() answers only the last one.
            runs.append(run);
            return settingsModelAwaitGate(run);
        };
    }

    // Answers the newest run.
    void release(std::optional<MusicAssistantConnectionTest::Outcome> outcome)
    {
        // An ASSERT in a void helper returns early, so releasing with no run fails the test
        // instead of touching an empty list.
        ASSERT_FALSE(runs.isEmpty());
        runs.last()->released = true;
        runs.last()->gate.resolve(std::move(outcome));
    }
    void releaseConnected(const MusicAssistantKit::MAServerInfo& info)
    {
        // A connected outcome, then settle(), so the model has applied it before the test checks
        // anything.
        release(MusicAssistantConnectionTest::Outcome::connected(info));
        settle();
    }

    // Lets the test end and every keychain answer apply.
    void settle()
    {
        // Pending work runs first, so the released outcome reaches the model before the waits on
        // its test and keychain.
        TestSupport::runPending();
        TestSupport::runTask(model->waitForTest());
        TestSupport::runTask(model->waitForKeychain());
    }

    // Stores `list` and shows the settings.
    void appear(const QList<MusicAssistantServerConfiguration>& list)
    {
        // Writes through a separate store on the same defaults, not through the model, so no
        // serversSaved is counted.
        store().save(list);
        model->appeared();
        // Waits for the keychain queue, so whatever appeared() put there has applied before the
        // test goes on.
        TestSupport::runTask(model->waitForKeychain());
    }

    // A new store over the same defaults on every call, so stored() reads the current bytes,
    // including writes the model did not make.
    MusicAssistantKit::MusicAssistantServerStore store() { return MusicAssistantKit::MusicAssistantServerStore(defaults); }
    QList<MusicAssistantServerConfiguration> stored() { return store().load(); }
    QStringList storedNames()
    {
        QStringList names;
        for (const auto& configuration : stored())
            names << configuration.name;
        return names;
    }

    // The keychain calls made so far that ran on the GUI thread.
    int callsOnThisThread() const
    {
        int count = 0;
        for (const auto& call : keychain->calls())
            count += call.thread == QThread::currentThread() ? 1 : 0;
        return count;
    }
    int callsOf(InMemoryMusicAssistantTokenStore::Operation operation) const
    {
        int count = 0;
        for (const auto& call : keychain->calls())
            count += call.operation == operation ? 1 : 0;
        return count;
    }

    // A store whose existence check is refused; everything else goes to the in-memory store.
    class FailingCheckStore final : public MusicAssistantKit::MusicAssistantTokenStore {
    public:
        // Only exists() fails; load, save and remove go to the wrapped store.
        explicit FailingCheckStore(std::shared_ptr<MusicAssistantKit::MusicAssistantTokenStore> inner) : inner_(std::move(inner)) {}
        std::optional<MusicAssistantToken> load() override { return inner_->load(); }
        void save(const MusicAssistantToken& token) override { inner_->save(token); }
        void remove() override { inner_->remove(); }
        bool exists() override { throw MusicAssistantKit::MusicAssistantTokenStoreError::keychain(-25300); }

    private:
        std::shared_ptr<MusicAssistantKit::MusicAssistantTokenStore> inner_;
    };

    Support::InMemoryDefaults defaults;
    std::shared_ptr<InMemoryMusicAssistantTokenStore::Keychain> keychain =
        std::make_shared<InMemoryMusicAssistantTokenStore::Keychain>();
    // Shared with the factory's lambda, so inserts made by a test after construction are seen
    // there.
    std::shared_ptr<QSet<QString>> failingChecks = std::make_shared<QSet<QString>>();
    MusicAssistantKit::KeychainQueue queue;
    MusicAssistantKitTestSupport::FakeWiFiNetwork wifi;
    std::shared_ptr<MusicAssistantKit::MusicAssistantActiveServer> active =
        std::make_shared<MusicAssistantKit::MusicAssistantActiveServer>();
    QList<std::shared_ptr<SettingsModelRun>> runs;
    int serversChangedCalls = 0;
    std::unique_ptr<MusicAssistantSettingsModel> model;
};

} // namespace MusicAssistantKitSettingsTesting
