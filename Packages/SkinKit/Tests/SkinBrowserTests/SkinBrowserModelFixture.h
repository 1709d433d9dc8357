// A library grid model over the fakes: a reader holding `records`, a provider answering it, the
// skins folder "/skins/library" (set `folder` to none for no folder), recording closures, and a
// manual clock for the search delay (0.15 s) and query durations. Page size 3, prefetch 1 unless
// a test changes them before makeModel().
#pragma once

#include "SkinBrowserTestSupport/FakeIndexProvider.h"
#include "SkinBrowserTestSupport/FakeSkinIndexReading.h"
#include "SkinBrowserTestSupport/FakeThumbnails.h"
#include "SkinBrowserTestSupport/SkinBrowserRecorder.h"

#include "SkinBrowser/SkinBrowserModel.h"

#include "Support/ManualClock.h"

#include "TestSupport/RunTask.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

class SkinBrowserModelFixture : public ::testing::Test {
protected:
    using Requirement = SkinBrowserTestSupport::FakeSkinIndexReading::Requirement;

    SkinBrowserModelFixture()
    {
        provider->reader = reader;
    }

    ~SkinBrowserModelFixture() override
    {
        // The model goes (its tasks' cancellations queue their ends), the fakes let every held
        // answer go, and the tasks run out.
        model.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (int requirement = 0; requirement <= static_cast<int>(Requirement::removeFile); ++requirement)
            reader->gate(static_cast<Requirement>(requirement)).open();
        provider->gate.open();
        TestSupport::runPending();
    }

    void makeModel()
    {
        model = SkinBrowser::SkinBrowserModel::create(
            provider->function(), [this] { return folder; }, thumbnails, recorder->applySkin(),
            recorder->removeFile(), pageSize, prefetchDistance, std::chrono::milliseconds(150), clock, clock);
    }

    // `count` ok records "Skin 01", "Skin 02", … with ids 1, 2, … and files "skin-01.wsz", ….
    static QList<SkinLibrary::SkinRecord> numberedRecords(int count)
    {
        QList<SkinLibrary::SkinRecord> records;
        for (int i = 1; i <= count; ++i) {
            const QString number = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
            records.append(SkinBrowserTestSupport::FakeSkinIndexReading::record(
                i, QStringLiteral("Skin ") + number, SkinLibrary::SkinStatus::ok,
                QStringLiteral("skin-") + number + QStringLiteral(".wsz")));
        }
        return records;
    }

    // A model shown with the first page of `count` numbered records loaded.
    void showLoaded(int count)
    {
        reader->setRecords(numberedRecords(count));
        makeModel();
        model->appeared();
        TestSupport::runPending();
    }

    static QList<qint64> ids(const QList<SkinLibrary::SkinRecord>& records)
    {
        QList<qint64> found;
        for (const SkinLibrary::SkinRecord& record : records)
            found.append(record.id);
        return found;
    }

    Support::ManualClock clock;
    std::shared_ptr<SkinBrowserTestSupport::FakeSkinIndexReading> reader =
        std::make_shared<SkinBrowserTestSupport::FakeSkinIndexReading>();
    std::shared_ptr<SkinBrowserTestSupport::FakeIndexProvider> provider =
        std::make_shared<SkinBrowserTestSupport::FakeIndexProvider>();
    std::shared_ptr<SkinBrowserTestSupport::FakeThumbnails> thumbnails =
        std::make_shared<SkinBrowserTestSupport::FakeThumbnails>();
    std::shared_ptr<SkinBrowserTestSupport::SkinBrowserRecorder> recorder =
        std::make_shared<SkinBrowserTestSupport::SkinBrowserRecorder>();
    std::optional<QString> folder = QStringLiteral("/skins/library");
    qint64 pageSize = 3;
    qint64 prefetchDistance = 1;
    std::shared_ptr<SkinBrowser::SkinBrowserModel> model;
};
