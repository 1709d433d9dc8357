// A progressive byte source over bytes in memory, driven by the test: the available prefix grows
// when the test says so, waits answer scripted outcomes first and otherwise end as soon as the
// test feeds enough bytes (or after their timeout), fetches can come back short, and every call
// is counted. Safe for calls from the reader's threads and the test's at once.
#pragma once

#include "AudioCore/Progressive/ProgressiveByteSource.h"

#include <QList>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>

namespace AudioCoreTestSupport {

class FakeProgressiveByteSource : public AudioCore::ProgressiveByteSource {
public:
    // All of `bytes` available unless `availableBytes` says less.
    FakeProgressiveByteSource(QByteArray bytes, QString fileExtension,
                              std::optional<qint64> availableBytes = std::nullopt);

    // The test's side.
    void setAvailableBytes(qint64 availableBytes); // never shrinks; wakes waits
    void completeTransfer() { setAvailableBytes(bytes_.size()); }
    void scriptWaits(QList<AudioCore::ProgressiveWaitOutcome> outcomes);
    void failTransfer(std::exception_ptr error); // later waits answer failed(error)
    void setFetchShortfall(qint64 bytes); // fetches return this many bytes too few
    void setFinalSize(qint64 finalSize); // a size the bytes do not match

    int fetchCount() const;
    QList<std::pair<qint64, qint64>> fetchedRanges() const;
    int readCount() const;
    int waitCount() const;
    int cancelWaitsCount() const;
    int closeCount() const;
    QString closeThreadName() const; // the thread that called close()
    QString readThreadName() const; // the thread of the last read()
    // Wait (bounded, 5 s) until close() has been called `count` times, or waitForBytes()
    // `count` times in all.
    bool waitForCloses(int count) const;
    bool waitForWaits(int count, std::chrono::milliseconds bound = std::chrono::seconds(5)) const;

    // ProgressiveByteSource
    qint64 finalSize() const override;
    qint64 availableBytes() const override;
    QString fileExtension() const override { return fileExtension_; }
    AudioCore::ProgressiveWaitOutcome waitForBytes(qint64 endOffset,
                                                   std::chrono::duration<double> timeout) override;
    qint64 read(char* destination, qint64 position, qint64 count) override;
    QByteArray fetch(qint64 lower, qint64 upper) override;
    void cancelWaits() override;
    void close() override;

private:
    const QByteArray bytes_;
    const QString fileExtension_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    qint64 finalSize_;
    qint64 available_;
    QList<AudioCore::ProgressiveWaitOutcome> script_;
    std::exception_ptr failure_;
    bool cancelled_ = false;
    qint64 fetchShortfall_ = 0;
    QList<std::pair<qint64, qint64>> fetches_;
    int reads_ = 0;
    int waits_ = 0;
    int cancelWaits_ = 0;
    int closes_ = 0;
    QString closeThread_;
    QString readThread_;
};

} // namespace AudioCoreTestSupport
