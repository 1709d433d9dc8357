// A museum grid model over the fakes: scripted paging (its default pages numbered by offset,
// hasMore true), a downloader, screenshots, recording closures with the skins folder "/skins",
// an index reader (empty unless a test adds records) behind a lookup, and a manual clock for the
// search delay (0.4 s). Page size 60, prefetch 12 unless a test changes them before makeModel().
#pragma once

#include "SkinBrowserTestSupport/FakeIndexProvider.h"
#include "SkinBrowserTestSupport/FakeMuseumDownloader.h"
#include "SkinBrowserTestSupport/FakeMuseumPaging.h"
#include "SkinBrowserTestSupport/FakeScreenshots.h"
#include "SkinBrowserTestSupport/FakeSkinIndexReading.h"
#include "SkinBrowserTestSupport/MuseumBrowserRecorder.h"
#include "SkinBrowserTestSupport/MuseumSkinBuilder.h"

#include "SkinBrowser/MuseumBrowserModel.h"

#include "Support/ManualClock.h"

#include "TestSupport/RunTask.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

class MuseumBrowserModelFixture : public ::testing::Test {
protected:
    using PagingRequirement = SkinBrowserTestSupport::FakeMuseumPaging::Requirement;
    using IndexRequirement = SkinBrowserTestSupport::FakeSkinIndexReading::Requirement;

    MuseumBrowserModelFixture()
    {
        provider->reader = reader;
    }

    ~MuseumBrowserModelFixture() override
    {
        // The model goes (its tasks' cancellations queue their ends), the fakes let every held
        // answer go, and the tasks run out.
        model.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        paging->gate(PagingRequirement::page).open();
        paging->gate(PagingRequirement::cachedPage).open();
        downloader->gate.open();
        recorder->indexAddedGate.open();
        provider->gate.open();
        for (int requirement = 0; requirement <= static_cast<int>(IndexRequirement::removeFile); ++requirement)
            reader->gate(static_cast<IndexRequirement>(requirement)).open();
        TestSupport::runPending();
    }

    void makeModel()
    {
        model = SkinBrowser::MuseumBrowserModel::create(
            paging, downloader, screenshots, recorder->folderFunction(), provider->function(),
            recorder->indexAddedFunction(), recorder->applySkin(), recorder->showsNSFW(), recorder->setShowsNSFW(),
            pageSize, prefetchDistance, std::chrono::milliseconds(400), clock);
    }

    // A model shown with its first (browse) page loaded.
    void showLoaded()
    {
        makeModel();
        model->appeared();
        TestSupport::runPending();
    }

    SkinMuseum::MuseumQuery browse(qint64 offset = 0, bool nsfw = false) const
    {
        return SkinMuseum::MuseumQuery::browse(offset, pageSize, nsfw);
    }

    // An index record of the museum skin numbered `number` (its MD5), with the file `path`.
    static SkinLibrary::SkinRecord libraryRecord(qint64 number, const QString& path)
    {
        SkinLibrary::SkinRecord record = SkinBrowserTestSupport::FakeSkinIndexReading::record(
            number + 1, QStringLiteral("Skin %1").arg(number), SkinLibrary::SkinStatus::ok, path);
        record.md5 = SkinBrowserTestSupport::museumMD5(number);
        return record;
    }

    static QStringList md5s(const QList<SkinMuseum::MuseumSkin>& skins)
    {
        QStringList found;
        for (const SkinMuseum::MuseumSkin& skin : skins)
            found.append(skin.md5);
        return found;
    }

    Support::ManualClock clock;
    std::shared_ptr<SkinBrowserTestSupport::FakeMuseumPaging> paging =
        std::make_shared<SkinBrowserTestSupport::FakeMuseumPaging>();
    std::shared_ptr<SkinBrowserTestSupport::FakeMuseumDownloader> downloader =
        std::make_shared<SkinBrowserTestSupport::FakeMuseumDownloader>();
    std::shared_ptr<SkinBrowserTestSupport::FakeScreenshots> screenshots =
        std::make_shared<SkinBrowserTestSupport::FakeScreenshots>();
    std::shared_ptr<SkinBrowserTestSupport::MuseumBrowserRecorder> recorder =
        std::make_shared<SkinBrowserTestSupport::MuseumBrowserRecorder>();
    std::shared_ptr<SkinBrowserTestSupport::FakeSkinIndexReading> reader =
        std::make_shared<SkinBrowserTestSupport::FakeSkinIndexReading>();
    std::shared_ptr<SkinBrowserTestSupport::FakeIndexProvider> provider =
        std::make_shared<SkinBrowserTestSupport::FakeIndexProvider>();
    qint64 pageSize = 60;
    qint64 prefetchDistance = 12;
    std::shared_ptr<SkinBrowser::MuseumBrowserModel> model;
};
