// The Skins window over the player model and its real skin browser models: a skins folder stored
// unless asked otherwise, the view in a QMainWindow of its own at 920 × 640, and helpers that
// wait on the event loop under a real-time guard. Museum skin i is a valid archive
// (SkinArchives::ok(i)) carrying that archive's MD5, which a download writes into the skins
// folder, so the library indexes it as it would a real one; a skin the models apply is loaded by
// the player model (lastSkin() tells the file it loaded last).
#pragma once

#include "Widgets/LibraryListView.h"
#include "NetworkTestSupport/EventLoop.h"
#include "SkinBrowser/MuseumBrowserModel.h"
#include "SkinBrowser/SkinBrowserModel.h"
#include "SkinsWindow/SkinBrowserWindowView.h"
#include "SkinBrowserTestSupport/MuseumSkinBuilder.h"
#include "SkinLibrary/SkinIndexStore.h"
#include "Controllers/SkinLibraryModel.h"
#include "SkinLibraryTestSupport/SkinArchives.h"
#include "TestSupport/RunTask.h"
#include "TavlenTestSupport/PlayerModelFixture.h"
#include "Controllers/SkinBrowsers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QTemporaryDir>

#include <memory>

class SkinsWindowRig {
public:
    explicit SkinsWindowRig(QVariantMap stored = {}, bool withFolder = true)
        : fixture(withStoredFolder(std::move(stored), withFolder))
    {
    }

    ~SkinsWindowRig()
    {
        host.reset();
        // A pass the case started (a download adds its skin) ends before the library goes: its
        // steps come back from the worker to the indexer the library owns.
        if (Tavlen::SkinLibraryModel* library = fixture.skinLibrary.get())
            NetworkTestSupport::spinUntil([library] { return !library->isIndexing(); });
        TestSupport::runPending();
    }

    QString skinsFolder() const { return home.path() + QStringLiteral("/Skins"); }

    Tavlen::SkinBrowserWindowView& open()
    {
        if (!host) {
            host = std::make_unique<QMainWindow>();
            host->resize(920, 640);
            view = new Tavlen::SkinBrowserWindowView(
                *fixture.model,
                Tavlen::SkinBrowserWindowView::Environment{.openSettings = [this] { ++settingsOpened; }}, host.get());
            host->setCentralWidget(view);
        }
        host->show();
        return *view;
    }
    void close() { host->hide(); }

    SkinBrowser::SkinBrowserModel& browser() { return fixture.skinBrowsers->skinBrowser(); }
    SkinBrowser::MuseumBrowserModel& museum() { return fixture.skinBrowsers->museumBrowser(); }

    // Records 1…count named "Skin 0001"…, all ok.
    void fillLibrary(int count)
    {
        QList<SkinLibrary::SkinRecord> records;
        for (int id = 1; id <= count; ++id)
            records << SkinBrowserTestSupport::FakeSkinIndexReading::record(
                id, QStringLiteral("Skin %1").arg(id, 5, 10, QLatin1Char('0')));
        fixture.skinReader->setRecords(records);
    }
    // Every museum page: `count` skins from 1 (total `total`), no more pages.
    void fillMuseum(int count, std::optional<qint64> total = std::nullopt)
    {
        QList<SkinMuseum::MuseumSkin> skins = SkinBrowserTestSupport::museumSkinRange(1, count);
        for (int number = 1; number <= count; ++number) {
            if (museumArchives_.size() < number)
                museumArchives_.append(SkinLibraryTestSupport::SkinArchives::ok(number));
            const QByteArray& archive = museumArchives_.at(number - 1);
            skins[number - 1].md5 = QString::fromLatin1(QCryptographicHash::hash(archive, QCryptographicHash::Md5).toHex());
            fixture.museumDownloader->files.insert(skins[number - 1].md5, archive);
        }
        fixture.museumPaging->pages = [skins, total](const SkinMuseum::MuseumQuery&) {
            return SkinBrowserTestSupport::museumPage(skins, false, total);
        };
    }
    // The MD5 of museum skin `number` (its archive's), once fillMuseum has made it.
    QString museumMD5(int number) const
    {
        return QString::fromLatin1(
            QCryptographicHash::hash(museumArchives_.at(number - 1), QCryptographicHash::Md5).toHex());
    }
    // Whether the library's own index holds a skin with this MD5.
    bool indexHolds(const QString& md5)
    {
        Tavlen::SkinLibraryModel* library = fixture.skinLibrary.get();
        if (!library)
            return false;
        const std::shared_ptr<SkinLibrary::SkinIndexStore> store = TestSupport::runTask(library->openStoreIfNeeded());
        if (!store)
            return false;
        return TestSupport::runTask(store->perform([md5](SkinLibrary::SkinIndexStore& s) {
                   return s.skinsWithMD5s(QStringList{md5});
               })).contains(md5);
    }

    // The skin file the player model loaded last; empty before any.
    QString lastSkin() const
    {
        return fixture.defaults.stringValue(QStringLiteral("lastSkinPath")).valueOr(QString());
    }
    // Writes a skin the player model loads without a warning at `relativePath` in the skins folder.
    QString writeSkin(const QString& relativePath)
    {
        const QString path = skinsFolder() + QLatin1Char('/') + relativePath;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(SkinLibraryTestSupport::SkinArchives::ok());
        return path;
    }

    static bool spin(const std::function<bool()>& condition) { return NetworkTestSupport::spinUntil(condition); }
    // Lets queued work run without waiting for anything in particular.
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            TestSupport::runPending();
    }

    QTemporaryDir home;
    TavlenTestSupport::PlayerModelFixture fixture;
    std::unique_ptr<QMainWindow> host;
    Tavlen::SkinBrowserWindowView* view = nullptr;
    int settingsOpened = 0;

private:
    // Museum skin i's archive at i - 1.
    QList<QByteArray> museumArchives_;

    QVariantMap withStoredFolder(QVariantMap stored, bool withFolder)
    {
        if (withFolder) {
            QDir().mkpath(home.path() + QStringLiteral("/Skins"));
            stored.insert(Tavlen::SkinLibraryModel::folderKey(), home.path() + QStringLiteral("/Skins"));
        }
        return stored;
    }
};
