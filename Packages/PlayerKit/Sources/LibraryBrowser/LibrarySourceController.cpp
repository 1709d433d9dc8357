/*
 * Holds the library sources and keeps one of them active. The constructor resolves the start
 * source from the stored preference, and select and reload swap in a new backend, browser model
 * and artwork cache through rebuild. Browser models come only from the injected BrowserModels
 * functions, and makeModel hooks each one so its failures come out tagged with its source id.
 * Now-playing subscribers sit in subscribers_ under rising tokens, each fed by a forwarding
 * coroutine that copies the backend's stream into the subscriber's channel. Rebuild cancels and
 * restarts every forwarder on the new backend, so the channel a caller holds stays the same.
 */
#include "LibraryBrowser/LibrarySourceController.h"

#include "LibraryBrowser/LibraryBrowserModel.h"
#include "LibraryBrowser/LibrarySourceSelection.h"
#include "MusicLibraryKit/ArtworkCache.h"
#include "Support/Defaults.h"
#include "Support/Logging.h"

#include <QPointer>
#include <QSet>

#include <stdexcept>

namespace LibraryBrowser {

TAVLEN_LOGGING_CATEGORY(lcLibrarySource, "LibrarySource")

using MusicBackendKit::MusicBackend;
using MusicBackendKit::MusicBackendError;
using MusicBackendKit::NowPlaying;
using MusicBackendKit::OutputDevice;

LibrarySourceController::LibrarySourceController(QList<LibrarySource> sources, QString defaultSourceID,
                                                 Support::Defaults& defaults, qint64 pageSize,
                                                 std::chrono::milliseconds searchDelay, qint64 searchLimit,
                                                 qint64 artworkLimitBytes, qint64 artworkLimitCount,
                                                 Support::Sleeper& sleeper, BrowserModels models, QObject* parent)
    : QObject(parent), sources_(std::move(sources)), defaults_(defaults), sleeper_(sleeper), pageSize_(pageSize),
      searchDelay_(searchDelay), searchLimit_(searchLimit), artworkLimitBytes_(artworkLimitBytes),
      artworkLimitCount_(artworkLimitCount), models_(std::move(models))
{
    // An empty list is refused first, because LibrarySourceSelection::resolve needs at least one
    // source.
    if (sources_.isEmpty())
        throw std::invalid_argument("library sources: none given");
    QSet<QString> ids;
    for (const LibrarySource& source : std::as_const(sources_))
        ids.insert(source.id);
    // Duplicates show as a smaller set. For example, ids "a", "b", "a" give a set of 2 against 3
    // sources, so this throws.
    if (ids.size() != sources_.size())
        throw std::invalid_argument("library sources: two sources share an id");

    const Support::DefaultsRead<QString> stored = defaults_.stringValue(defaultsKey());
    // resolve only returns an id present in sources_, so the dereference of find below cannot be
    // null. Selection and preference start equal, and nothing is written back to defaults.
    const QString resolved = LibrarySourceSelection::resolve(stored.value(), sources_, defaultSourceID);
    selectedID_ = resolved;
    preferredID_ = resolved;
    const LibrarySource& source = *find(resolved);
    backend_ = source.backend;
    library_ = makeModel(source);
    artwork_ = makeArtwork();
    qCInfo(lcLibrarySource, "source %s", qUtf8Printable(resolved));
}

LibrarySourceController::~LibrarySourceController()
{
    // Cancels each forwarding task's token so no coroutine keeps feeding a channel after the
    // controller is gone. The subscribers' senders themselves are not ended here.
    for (auto& [token, subscriber] : subscribers_)
        if (subscriber.inner)
            subscriber.inner->cancel();
}

const LibrarySource* LibrarySourceController::find(const QString& id) const
{
    for (const LibrarySource& source : sources_)
        if (source.id == id)
            return &source;
    return nullptr;
}

const LibrarySource& LibrarySourceController::selected() const
{
    return *find(selectedID_);
}

std::shared_ptr<LibraryBrowserModel> LibrarySourceController::browserModel() const
{
    return qobject_pointer_cast<LibraryBrowserModel>(library_);
}

std::shared_ptr<QObject> LibrarySourceController::makeModel(const LibrarySource& source)
{
    const ModelSettings settings{pageSize_, searchDelay_, searchLimit_, defaults_, sleeper_};
    std::shared_ptr<QObject> model = models_.make(source.backend, settings);
    // The hook can outlive the controller, so it holds a QPointer. The pointer is read again
    // before the emit, so if onBackendFailure destroyed the controller, the signal is skipped.
    const QPointer<LibrarySourceController> self(this);
    models_.setFailureHook(*model, [self, id = source.id](const MusicBackendError& error, FailurePhase phase) {
        if (self && self->onBackendFailure)
            self->onBackendFailure(id, error, phase);
        if (self)
            Q_EMIT self->backendFailure(id, error, phase);
    });
    return model;
}

std::shared_ptr<MusicLibraryKit::ArtworkCache> LibrarySourceController::makeArtwork() const
{
    return MusicLibraryKit::ArtworkCache::create(backend_, artworkPixels, artworkLimitBytes_, artworkLimitCount_);
}

bool LibrarySourceController::select(const QString& id, bool persist)
{
    const LibrarySource* source = find(id);
    if (!source)
        return false;
    // Two paths. Say "a" is both selected and preferred. select("b", false) switches, returns true
    // and keeps preference "a". A later select("b", true) takes the second branch: it sets the
    // preference, writes it and returns true. Repeating that call returns false.
    if (id != selectedID_) {
        selectedID_ = id;
        Q_EMIT selectedIDChanged();
        rebuild(*source);
        if (persist) {
            if (preferredID_ != id) {
                preferredID_ = id;
                Q_EMIT preferredIDChanged();
            }
            // Written on every persisting switch, even when preferredID_ already held this id.
            defaults_.set(defaultsKey(), id);
        }
        qCInfo(lcLibrarySource, "switched to %s", qUtf8Printable(id));
        return true;
    }
    if (persist && preferredID_ != id) {
        preferredID_ = id;
        Q_EMIT preferredIDChanged();
        defaults_.set(defaultsKey(), id);
        return true;
    }
    return false;
}

bool LibrarySourceController::reload(const QString& id)
{
    // A reload is only honoured for the active source. Any other id returns false without a
    // rebuild.
    if (id != selectedID_)
        return false;
    const LibrarySource* source = find(id);
    if (!source)
        return false;
    rebuild(*source);
    qCInfo(lcLibrarySource, "reloaded %s", qUtf8Printable(id));
    return true;
}

void LibrarySourceController::rebuild(const LibrarySource& source)
{
    // The old model is told it is no longer shown before library_ drops its reference to it.
    if (library_)
        models_.disappeared(*library_);
    backend_ = source.backend;
    Q_EMIT backendChanged();
    std::shared_ptr<QObject> model = makeModel(source);
    library_ = std::move(model);
    Q_EMIT libraryChanged();
    artwork_ = makeArtwork();
    Q_EMIT artworkChanged();
    // Counts every rebuild, whether caused by a switch or a reload.
    ++generation_;
    Q_EMIT generationChanged();
    // The tokens are collected before any reattach runs. Each existing subscriber then gets a
    // fresh forwarder over the new backend_.
    QList<quint64> tokens;
    for (const auto& entry : subscribers_)
        tokens.append(entry.first);
    for (quint64 token : std::as_const(tokens))
        reattach(token);
}

Support::Channel<NowPlaying> LibrarySourceController::nowPlaying(const OutputDevice::ID& output)
{
    // The channel buffers only the newest unread value, so a slow reader skips intermediate
    // states.
    auto [channel, sender] = Support::Channel<NowPlaying>::make(Support::ChannelBuffering::newest(1));
    // Tokens start at 1 and are never reused within one controller.
    const quint64 token = ++nextToken_;
    subscribers_.emplace(token, Subscriber{output, sender, nullptr});
    // Any thread: only posts the clean-up, which owns nothing but the pointer and the token.
    const QPointer<LibrarySourceController> self(this);
    // Termination may be reported on any thread. The callback only posts removeSubscriber to the
    // controller's thread, checking self both before posting and when the posted call runs.
    sender.onTermination([self, token](Support::ChannelTermination) {
        QObject* context = self.data();
        if (!context)
            return;
        QMetaObject::invokeMethod(
            context,
            [self, token] {
                if (self)
                    self->removeSubscriber(token);
            },
            Qt::QueuedConnection);
    });
    // Starts the first forwarder, on whatever backend is active now.
    reattach(token);
    return std::move(channel);
}

void LibrarySourceController::reattach(quint64 token)
{
    const auto it = subscribers_.find(token);
    if (it == subscribers_.end())
        return;
    Subscriber& subscriber = it->second;
    // Cancels the previous forwarder before a new CancellationSource replaces it, so the old task
    // stops at its next wait or value.
    if (subscriber.inner)
        subscriber.inner->cancel();
    subscriber.inner = std::make_unique<Support::CancellationSource>();
    // The returned task is not kept. The coroutine is stopped only through the token.
    forward(backend_, subscriber.output, subscriber.sender, subscriber.inner->token());
}

void LibrarySourceController::removeSubscriber(quint64 token)
{
    const auto it = subscribers_.find(token);
    if (it == subscribers_.end())
        return;
    if (it->second.inner)
        it->second.inner->cancel();
    subscribers_.erase(it);
}

QCoro::Task<void> LibrarySourceController::forward(std::shared_ptr<MusicBackend> backend, OutputDevice::ID output,
                                                   Support::ChannelSender<NowPlaying> sender,
                                                   Support::CancellationToken token)
{
    // backend is a shared_ptr copy, so an old backend stays alive while its forwarder runs, even
    // after rebuild replaced backend_.
    Support::Channel<NowPlaying> stream = backend->nowPlaying(output);
    for (;;) {
        std::optional<NowPlaying> value;
        try {
            auto taking = stream.next(token);
            value = co_await std::move(taking);
        } catch (...) {
            co_return;
        }
        // An empty value means the backend's stream ended. A cancelled token means the value
        // arrived after a reattach or removal, so it is dropped rather than pushed.
        if (!value || token.isCancelled())
            co_return;
        // A failed push means the reader's side is gone, so forwarding stops.
        if (!sender.push(std::move(*value)))
            co_return;
    }
}

} // namespace LibraryBrowser
