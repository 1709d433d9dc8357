/*
 * Carries out one scripted download. The call is recorded and counted as running, waits at the
 * gate, optionally asks the given lookup about existingHash, and then answers the scripted error
 * or result, or a default added result, writing the listed file for added answers.
 */
#include "SkinBrowserTestSupport/FakeMuseumDownloader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace SkinBrowserTestSupport {

using SkinMuseum::MuseumDownloadResult;

namespace {

// Counts a download as running for the life of its frame, whichever way it ends.
struct FakeDownloaderRunning {
    // Copying is deleted, so one guard decrements the count exactly once.
    explicit FakeDownloaderRunning(int& count) : count_(count) { ++count_; }
    ~FakeDownloaderRunning() { --count_; }
    FakeDownloaderRunning(const FakeDownloaderRunning&) = delete;
    FakeDownloaderRunning& operator=(const FakeDownloaderRunning&) = delete;
    int& count_;
};

// Makes the parent folder and truncates the file; a failed open or a short write throws
// runtime_error naming the path.
void fakeDownloaderWrite(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
        throw std::runtime_error("FakeMuseumDownloader: cannot write " + path.toStdString());
}

} // namespace

void FakeMuseumDownloader::setResult(const QString& md5, MuseumDownloadResult result)
{
    answers_.insert(md5, Answer(std::move(result)));
}

void FakeMuseumDownloader::setError(const QString& md5, std::exception_ptr error)
{
    answers_.insert(md5, Answer(std::move(error)));
}

QCoro::Task<MuseumDownloadResult> FakeMuseumDownloader::download(SkinMuseum::MuseumSkin skin, QString skinsFolder,
                                                                 ExistingLookup existing)
{
    // Recorded before the gate, so calls() already lists downloads that are held.
    calls_.append(Call{skin, skinsFolder});
    // Lives in the coroutine frame, so running_ falls back whether the download answers or throws.
    const FakeDownloaderRunning counted(running_);
    auto passing = gate.pass();
    co_await std::move(passing);
    if (existingHash) {
        ExistingOutcome outcome;
        // The call and the await are both inside the try, so a synchronous throw from the lookup
        // and a failed wait are recorded alike.
        try {
            auto looking = existing(*existingHash);
            outcome.path = co_await std::move(looking);
        } catch (...) {
            outcome.error = std::current_exception();
        }
        // Recorded before any rethrow, so existingOutcomes() shows errors too.
        existingOutcomes_.append(outcome);
        if (outcome.error)
            std::rethrow_exception(outcome.error);
    }
    const auto scripted = answers_.constFind(skin.md5);
    if (scripted != answers_.cend()) {
        // Checked after the lookup, so a lookup error wins over a scripted error.
        if (const auto* error = std::get_if<std::exception_ptr>(&*scripted))
            std::rethrow_exception(*error);
    }
    // With skinsFolder "/s" and filename "x.wsz" the default answer is added("/s/Museum/x.wsz").
    MuseumDownloadResult result = scripted == answers_.cend()
                                      ? MuseumDownloadResult::added(skinsFolder + QStringLiteral("/Museum/") + skin.filename)
                                      : std::get<MuseumDownloadResult>(*scripted);
    const auto file = files.constFind(skin.md5);
    // Only added answers write; a listed MD5 whose answer is another kind leaves no file.
    if (file != files.cend() && result.kind() == MuseumDownloadResult::Kind::added)
        fakeDownloaderWrite(result.path(), *file);
    co_return result;
}

} // namespace SkinBrowserTestSupport
