// A MuseumDownloading for the museum grid's tests. Each download is recorded, waits at the gate
// (open at first), then, when `existingHash` is set, calls the given `existing` with it and
// records its answer or error (an error ends the download with that error, as the real
// downloader passes it on), and finally answers what is scripted for the skin's MD5: a result,
// or an error thrown; unscripted, added("<folder>/Museum/<filename>"). An added answer for an MD5
// listed in `files` first writes those bytes at its path, as the real downloader leaves the file
// there before it answers.
//
// Threads: the test's thread.
#pragma once

#include "SkinBrowserTestSupport/FakeGate.h"

#include "SkinMuseum/MuseumDownloading.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <exception>
#include <optional>
#include <variant>

namespace SkinBrowserTestSupport {

class FakeMuseumDownloader final : public SkinMuseum::MuseumDownloading {
public:
    struct Call {
        SkinMuseum::MuseumSkin skin;
        QString folder;
    };
    // What `existing` answered, or the error it threw.
    struct ExistingOutcome {
        std::optional<QString> path;
        std::exception_ptr error;
    };

    void setResult(const QString& md5, SkinMuseum::MuseumDownloadResult result);
    void setError(const QString& md5, std::exception_ptr error);

    std::optional<QString> existingHash;
    FakeGate gate;
    // The file an added answer leaves at its path, by MD5 (its folders made); unlisted, none.
    QHash<QString, QByteArray> files;

    const QList<Call>& calls() const { return calls_; }
    const QList<ExistingOutcome>& existingOutcomes() const { return existingOutcomes_; }
    // Downloads that have started and not yet answered.
    int running() const { return running_; }

    // MuseumDownloading
    QCoro::Task<SkinMuseum::MuseumDownloadResult> download(SkinMuseum::MuseumSkin skin, QString skinsFolder,
                                                           ExistingLookup existing) override;

private:
    using Answer = std::variant<SkinMuseum::MuseumDownloadResult, std::exception_ptr>;

    QHash<QString, Answer> answers_;
    QList<Call> calls_;
    QList<ExistingOutcome> existingOutcomes_;
    int running_ = 0;
};

} // namespace SkinBrowserTestSupport
