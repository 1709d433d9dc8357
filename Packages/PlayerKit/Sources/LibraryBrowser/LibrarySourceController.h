// The one object through which the rest of the program reaches "the library": which source is
// active, which one the user prefers, and the active source's backend, browser model and
// artwork cache. A switch or a reload replaces the browser model and the cache with new ones
// over the source's backend and moves every open now-playing stream over to it without a break.
// Failures a browser model reports come out of onBackendFailure, then the backendFailure signal,
// with the model's source id.
//
// The browser models are made, hooked and retired through BrowserModels, so this class needs
// nothing of the browser model's own header: the application passes functions over
// LibraryBrowserModel::create, its onBackendFailure and its disappeared(); tests pass stand-ins.
//
// Main thread: every member. A now-playing stream's end may be noticed on any thread; the
// clean-up it causes is posted to the main thread.
#pragma once

#include "LibraryBrowser/LibrarySource.h"
#include "MusicBackendKit/MusicBackend.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "MusicBackendKit/NowPlaying.h"
#include "MusicBackendKit/OutputDevice.h"
#include "Support/CancellationSource.h"
#include "Support/Channel.h"

#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace MusicLibraryKit {
class ArtworkCache;
}
namespace Support {
class Defaults;
class Sleeper;
}

namespace LibraryBrowser {

// The browser model's failure phases, in its own order: connect, browse.
enum class FailurePhase;
class LibraryBrowserModel;

class LibrarySourceController final : public QObject {
    Q_OBJECT

public:
    using FailureHandler =
        std::function<void(const QString& sourceID, const MusicBackendKit::MusicBackendError&, FailurePhase)>;
    using ModelFailureHook = std::function<void(const MusicBackendKit::MusicBackendError&, FailurePhase)>;

    // What every browser model is built with.
    struct ModelSettings {
        qint64 pageSize;
        std::chrono::milliseconds searchDelay;
        qint64 searchLimit;
        Support::Defaults& defaults;
        Support::Sleeper& sleeper;
    };

    // How browser models are made and retired. `make` answers a model held by a shared pointer
    // whose deleter calls deleteLater(); `setFailureHook` sets the model's failure report;
    // `disappeared` tells a model that it is no longer shown (it stops its running work).
    struct BrowserModels {
        std::function<std::shared_ptr<QObject>(std::shared_ptr<MusicBackendKit::MusicBackend>,
                                               const ModelSettings&)> make;
        std::function<void(QObject& model, ModelFailureHook hook)> setFailureHook;
        std::function<void(QObject& model)> disappeared;
    };

    // `sources` holds at least one source and no id twice (std::invalid_argument otherwise).
    // Resolves the start source from the stored "LibrarySource" text and `defaultSourceID`;
    // writes nothing.
    LibrarySourceController(QList<LibrarySource> sources, QString defaultSourceID, Support::Defaults& defaults,
                            qint64 pageSize, std::chrono::milliseconds searchDelay, qint64 searchLimit,
                            qint64 artworkLimitBytes, qint64 artworkLimitCount, Support::Sleeper& sleeper,
                            BrowserModels models, QObject* parent = nullptr);
    ~LibrarySourceController() override;

    // "LibrarySource": the preferred source's id, as text.
    static QString defaultsKey() { return QStringLiteral("LibrarySource"); }
    // maxPixels of every artwork cache built here.
    static constexpr qint64 artworkPixels = 200;

    const QList<LibrarySource>& sources() const { return sources_; }
    const QString& selectedID() const { return selectedID_; }
    const QString& preferredID() const { return preferredID_; }
    const LibrarySource& selected() const;
    const std::shared_ptr<MusicBackendKit::MusicBackend>& backend() const { return backend_; }
    const std::shared_ptr<QObject>& library() const { return library_; }
    // The active source's browser model; null while library() is not one (a test's stand-in).
    std::shared_ptr<LibraryBrowserModel> browserModel() const;
    const std::shared_ptr<MusicLibraryKit::ArtworkCache>& artwork() const { return artwork_; }
    qint64 generation() const { return generation_; }
    qsizetype nowPlayingSubscriberCount() const { return qsizetype(subscribers_.size()); }

    // Receives every browser-model failure with the source id the model was built for, just
    // before the signal backendFailure carries the same.
    FailureHandler onBackendFailure;

    // Makes `id` the active source (rebuilding when it changes) and, with `persist`, the
    // preferred one (written under defaultsKey()). True when the selection or preference changed.
    bool select(const QString& id, bool persist);
    // Rebuilds the browser model and cache of the selected source. True when `id` is selected.
    bool reload(const QString& id);
    // A stream of the active source's now playing on `output` that follows every switch and
    // reload; it keeps only the newest value the reader has not taken. It never ends from here.
    Support::Channel<MusicBackendKit::NowPlaying> nowPlaying(const MusicBackendKit::OutputDevice::ID& output);

Q_SIGNALS:
    void selectedIDChanged();
    void preferredIDChanged();
    void backendChanged();
    void libraryChanged();
    void artworkChanged();
    void generationChanged();
    void backendFailure(const QString& sourceID, const MusicBackendKit::MusicBackendError& error,
                        LibraryBrowser::FailurePhase phase);

private:
    struct Subscriber {
        MusicBackendKit::OutputDevice::ID output;
        Support::ChannelSender<MusicBackendKit::NowPlaying> sender;
        std::unique_ptr<Support::CancellationSource> inner; // the forwarding task's
    };

    const LibrarySource* find(const QString& id) const;
    std::shared_ptr<QObject> makeModel(const LibrarySource& source);
    std::shared_ptr<MusicLibraryKit::ArtworkCache> makeArtwork() const;
    void rebuild(const LibrarySource& source);
    void reattach(quint64 token);
    void removeSubscriber(quint64 token);
    static QCoro::Task<void> forward(std::shared_ptr<MusicBackendKit::MusicBackend> backend,
                                     MusicBackendKit::OutputDevice::ID output,
                                     Support::ChannelSender<MusicBackendKit::NowPlaying> sender,
                                     Support::CancellationToken token);

    QList<LibrarySource> sources_;
    QString selectedID_;
    QString preferredID_;
    std::shared_ptr<MusicBackendKit::MusicBackend> backend_;
    std::shared_ptr<QObject> library_;
    std::shared_ptr<MusicLibraryKit::ArtworkCache> artwork_;
    qint64 generation_ = 0;
    std::map<quint64, Subscriber> subscribers_;
    quint64 nextToken_ = 0;
    Support::Defaults& defaults_;
    Support::Sleeper& sleeper_;
    const qint64 pageSize_;
    const std::chrono::milliseconds searchDelay_;
    const qint64 searchLimit_;
    const qint64 artworkLimitBytes_;
    const qint64 artworkLimitCount_;
    BrowserModels models_;
};

} // namespace LibraryBrowser
