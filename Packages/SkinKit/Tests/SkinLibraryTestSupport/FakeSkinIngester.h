// An ingester for index-pass tests. Per path (relative to the folder it was made for): digests
// from the file's bytes (the default), given digests, or a thrown read error; scripted
// inspections (default: ok, no warnings, no readme). It counts its calls, the peak of calls in
// flight and the threads used, and can hold every call at a gate until released.
//
// Thread-safe: the pass calls it from several pool threads at once. Every call arriving at the
// gate wakes the main thread's event loop, so a test pumping it (pumpUntil) sees the arrival.
#pragma once

#include "SkinLibrary/SkinIngesting.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <mutex>
#include <optional>

class QThread;

namespace SkinLibraryTestSupport {

class FakeSkinIngester final : public SkinLibrary::SkinIngesting {
public:
    explicit FakeSkinIngester(QString folder);

    void setDigests(const QString& relativePath, SkinLibrary::SkinDigests digests);
    // digests() throws Support::PlainError(description) for the path.
    void setUnreadable(const QString& relativePath, const QString& description);
    // Back to digests of the file's bytes.
    void setReadable(const QString& relativePath);
    void setInspection(const QString& relativePath, SkinLibrary::SkinInspection inspection);

    // Every later call waits at the gate until release().
    void hold();
    void release();
    // Lets `count` held calls (present or later) through while the gate stays shut.
    void allow(int count);
    int heldCount() const;

    int digestsCalls() const;
    int inspectCalls() const;
    QStringList digestsPaths() const; // relative, in call order
    QStringList inspectedPaths() const;
    int peakInFlight() const;
    QSet<QThread*> threads() const;

    // SkinIngesting
    SkinLibrary::SkinDigests digests(const QString& path) const override;
    SkinLibrary::SkinInspection inspect(const QString& path) const noexcept override;

private:
    QString relative(const QString& path) const;
    void enter(const QString& relativePath, bool isDigests) const;
    void leave() const;

    const QString folder_;
    mutable std::mutex mutex_;
    mutable std::condition_variable gateOpened_;
    QHash<QString, SkinLibrary::SkinDigests> digests_;
    QHash<QString, QString> unreadable_;
    QHash<QString, SkinLibrary::SkinInspection> inspections_;
    bool holding_ = false;
    mutable int permits_ = 0;
    mutable int held_ = 0;
    mutable int inFlight_ = 0;
    mutable int peak_ = 0;
    mutable QStringList digestsPaths_;
    mutable QStringList inspectedPaths_;
    mutable QSet<QThread*> threads_;
};

} // namespace SkinLibraryTestSupport
