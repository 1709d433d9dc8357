// The skin library controller over a temporary home, skins folders and index file, in-memory
// defaults, the manual clock for the start-up wait, the fake panel, a gated fake ingester per
// folder (batches of one file), fake folder watchers and an opener that can be held or made to fail. `events` records, in order, what the
// controller publishes: "isIndexing true|false", "progress <phase>|none", "counts <files>|none",
// "summary cancelled|done|none" and "passFinished".
#pragma once

#include "Controllers/SkinLibraryModel.h"

#include "FolderBackendKitTestSupport/FakeFolderWatcher.h"
#include "SkinLibrary/SkinIndexStore.h"
#include "SkinLibrary/SkinIndexer.h"
#include "SkinLibraryTestSupport/EventPump.h"
#include "SkinLibraryTestSupport/FakeSkinIngester.h"
#include "SkinLibraryTestSupport/SkinsFolderBuilder.h"
#include "Support/InMemoryDefaults.h"
#include "Support/ManualClock.h"
#include "TavlenTestSupport/FakePanelService.h"
#include "TavlenTestSupport/FakeSkinIndexOpener.h"
#include "TestSupport/RunTask.h"
#include "TestSupport/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

// Builds a SkinLibraryModel over temporary folders and fakes, and records its signals as strings
// in `events`. A test calls storeFolder before make when the controller should start with a
// folder. make wires an indexer factory that logs each folder in indexersMade and takes that
// folder's ingester from ingesterFor, so a test holds the very ingester the running indexer uses.
// waitForPasses drives the event loop until the recorded passFinished count and isIndexing settle.
// Teardown releases held fakes before destroying the model, then drains pending work.
class SkinLibraryModelFixture : public testing::Test {
protected:
    SkinLibraryModelFixture()
    {
        // Both skins roots and home exist before any test runs; the default folder under home is
        // left for the controller to create.
        QDir().mkpath(folderA.root());
        QDir().mkpath(folderB.root());
        QDir().mkpath(home);
    }

    ~SkinLibraryModelFixture() override
    {
        // Held ingesters and the opener are released before the model is destroyed, so no pass or
        // open stays parked on a gate. runPending then drains whatever those releases posted.
        for (const auto& ingester : ingesters)
            ingester->release();
        opener.release();
        model.reset();
        TestSupport::runPending();
    }

    // Call this before make; the value only reaches a model built afterwards from these defaults.
    void storeFolder(const QString& path) { defaults.set(Tavlen::SkinLibraryModel::folderKey(), path); }

    // delay is the start-up wait before a stored folder is scanned. Tests pass 24h to keep that
    // request out of the way and then scan explicitly.
    Tavlen::SkinLibraryModel& make(std::chrono::milliseconds delay = std::chrono::seconds(2))
    {
        Tavlen::SkinLibraryModel::Environment environment;
        environment.sleeper = &clock;
        environment.panels = panels;
        environment.home = home;
        environment.makeIndexer = [this](const QString& folder, std::shared_ptr<SkinLibrary::SkinIndexStore> store) {
            indexersMade << folder;
            // The indexer gets the shared ingester for this folder and the manual clock, so holds,
            // releases and clock advances made by a test reach it.
            return std::make_shared<SkinLibrary::SkinIndexer>(folder, std::move(store), ingesterFor(folder), 1, 2, 1,
                                                              std::chrono::milliseconds(0), clock);
        };
        environment.openStore = opener.function();
        // With realWatcher set, makeWatcher stays empty and the controller makes its own watcher;
        // otherwise each watcher it makes is kept in `watchers`.
        if (!realWatcher)
            environment.makeWatcher = watchers.factory();
        model = std::make_unique<Tavlen::SkinLibraryModel>(defaults, databasePath, delay, std::move(environment));
        // Connections are made only after construction, so any signal emitted inside the
        // constructor is never recorded.
        record(*model);
        return *model;
    }

    std::shared_ptr<SkinLibraryTestSupport::FakeSkinIngester> ingesterFor(const QString& folder)
    {
        // QMap's operator[] inserts a null pointer on first lookup, which is then filled. Repeated
        // calls for the same path return the same ingester; a path spelled differently gets a
        // separate one.
        std::shared_ptr<SkinLibraryTestSupport::FakeSkinIngester>& ingester = ingesters[folder];
        if (!ingester)
            ingester = std::make_shared<SkinLibraryTestSupport::FakeSkinIngester>(folder);
        return ingester;
    }

    void record(Tavlen::SkinLibraryModel& library)
    {
        Tavlen::SkinLibraryModel* watched = &library;
        // Each connection uses the model as its context, so it ends when that model is destroyed.
        // Strings are appended in emission order.
        QObject::connect(watched, &Tavlen::SkinLibraryModel::isIndexingChanged, watched, [this, watched] {
            events << (watched->isIndexing() ? QStringLiteral("isIndexing true") : QStringLiteral("isIndexing false"));
        });
        QObject::connect(watched, &Tavlen::SkinLibraryModel::progressChanged, watched, [this, watched] {
            // An absent progress is recorded as "progress none"; otherwise the phase's raw value
            // is appended.
            events << QStringLiteral("progress ")
                    + (watched->progress() ? SkinLibrary::rawValue(watched->progress()->phase) : QStringLiteral("none"));
        });
        QObject::connect(watched, &Tavlen::SkinLibraryModel::countsChanged, watched, [this, watched] {
            events << QStringLiteral("counts ")
                    + (watched->counts() ? QString::number(watched->counts()->files) : QStringLiteral("none"));
        });
        QObject::connect(watched, &Tavlen::SkinLibraryModel::summaryChanged, watched, [this, watched] {
            events << QStringLiteral("summary ")
                    + (!watched->summary()              ? QStringLiteral("none")
                       : watched->summary()->cancelled ? QStringLiteral("cancelled")
                                                        : QStringLiteral("done"));
        });
        QObject::connect(watched, &Tavlen::SkinLibraryModel::passFinished, watched,
                         [this] { events << QStringLiteral("passFinished"); });
    }

    // Counted from `events`, so events.clear() also resets this count.
    int passesFinished() const { return static_cast<int>(events.count(QStringLiteral("passFinished"))); }

    // Runs the loop until `count` passes have ended and nothing is under way.
    bool waitForPasses(int count)
    {
        // pumpUntil returns false if the condition never holds. The result is also false when more
        // passes than `count` have finished, so waitForPasses(1) after two passes fails and
        // catches an extra pass.
        const bool reached =
            SkinLibraryTestSupport::pumpUntil([&] { return passesFinished() >= count && !model->isIndexing(); });
        // Drains work posted as the last pass ended, before the test checks state.
        TestSupport::runPending();
        return reached && passesFinished() == count;
    }

    QByteArray databaseBytes() const
    {
        QFile file(databasePath);
        // Returns empty bytes when the file cannot be opened, for example before any store has
        // been created.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TestSupport::TemporaryFolder temporary;
    const QString home = temporary.filePath(QStringLiteral("home"));
    const QString databasePath = temporary.filePath(QStringLiteral("data/index.sqlite"));
    SkinLibraryTestSupport::SkinsFolderBuilder folderA{temporary.filePath(QStringLiteral("Skins"))};
    SkinLibraryTestSupport::SkinsFolderBuilder folderB{temporary.filePath(QStringLiteral("Other"))};
    Support::InMemoryDefaults defaults;
    Support::ManualClock clock;
    std::shared_ptr<TavlenTestSupport::FakePanelService> panels = std::make_shared<TavlenTestSupport::FakePanelService>();
    TavlenTestSupport::FakeSkinIndexOpener opener;
    QMap<QString, std::shared_ptr<SkinLibraryTestSupport::FakeSkinIngester>> ingesters;
    QStringList indexersMade;
    // The folder's watchers, fakes unless realWatcher asks for inotify's.
    FolderBackendKitTestSupport::FakeFolderWatcher::Factory watchers;
    // Read only inside make, so it must be set before make is called.
    bool realWatcher = false;
    QStringList events;
    // make replaces this pointer, destroying any previous model. Tests that call make twice reset
    // it first so only one model exists at a time.
    std::unique_ptr<Tavlen::SkinLibraryModel> model;
};
