// The playlist window model over a real Player (the shared rig: nothing plays unless a test plays
// a row) and in-memory defaults, with hooks whose answers a test sets and a fake server for
// remote edits: each edit waits for a reply the test gives, in any order.
//
//   PlaylistRig r;
//   r.enqueue(5);                        // five plain tracks, "Track 1" … "Track 5"
//   r.model->setRemote(r.snapshot(5, 0));
//   r.model->click(1);
//   r.model->removeSelected();
//   r.server.calls.at(0).reply.resolve();
//   TestSupport::runPending();
#pragma once

#include "AudioCoreTestSupport/PlayerRig.h"
#include "MusicBackendKit/QueueEdit.h"
#include "MusicBackendKit/RemoteQueueSnapshot.h"
#include "PlayerModel/PlaylistModel.h"
#include "Support/Completion.h"
#include "Support/InMemoryDefaults.h"
#include "TestSupport/RunTask.h"

#include <QStringList>

#include <memory>

namespace TavlenTests {

// The server side of remote edits: the edits sent, each with the reply that ends it.
class PlaylistEditServer {
public:
    struct Call {
        MusicBackendKit::QueueEdit edit;
        Support::Completion<void> reply;
    };

    QList<Call> calls;

    QCoro::Task<void> edit(MusicBackendKit::QueueEdit edit)
    {
        Support::Completion<void> reply;
        calls.append({std::move(edit), reply});
        auto waiting = reply.wait();
        co_await std::move(waiting);
    }
};

class PlaylistRig {
public:
    explicit PlaylistRig(QVariantMap stored = {}) : defaults(std::move(stored))
    {
        model = std::make_unique<Tavlen::PlaylistModel>(*rig.player, defaults);
        model->setHooks(hooks());
        QObject::connect(model.get(), &Tavlen::PlaylistModel::localRowWillPlay, [this] { ++playLocalCalls; });
        QObject::connect(model.get(), &Tavlen::PlaylistModel::remoteRowChosen,
                         [this](int index) { playedRemote.append(index); });
        QObject::connect(model.get(), &Tavlen::PlaylistModel::remoteActionRefused, [this] { ++refusals; });
        QObject::connect(model.get(), &Tavlen::PlaylistModel::noticeRaised,
                         [this](const QString& text) { notices.append(text); });
    }

    ~PlaylistRig()
    {
        for (const PlaylistEditServer::Call& call : server.calls)
            call.reply.resolve();
        TestSupport::runPending();
        model.reset();
        rig.player->stop();
        rig.settle();
        TestSupport::runPending();
    }

    PlaylistRig(const PlaylistRig&) = delete;
    PlaylistRig& operator=(const PlaylistRig&) = delete;

    AudioCore::Player& player() { return *rig.player; }

    // Hooks over this rig's answers and its edit server.
    Tavlen::PlaylistHooks hooks()
    {
        Tavlen::PlaylistHooks made;
        made.isLocal = [this] { return isLocal; };
        made.isPlayingLocalQueue = [this] { return isPlayingLocalQueue; };
        made.onEditRemote = [this](MusicBackendKit::QueueEdit edit) { return server.edit(std::move(edit)); };
        return made;
    }

    static AudioCore::Track track(const QString& title, const QString& artist = {}, double duration = 0,
                                  const QString& path = {})
    {
        AudioCore::Track made;
        made.id = QUuid::createUuid();
        made.title = title;
        made.artist = artist;
        made.duration = duration;
        made.source = AudioCore::Track::Source{path.isEmpty() ? QStringLiteral("/music/") + title + ".flac" : path};
        return made;
    }

    // `count` plain tracks "Track 1" … into the local queue.
    QList<AudioCore::Track> enqueue(int count, double duration = 60)
    {
        QList<AudioCore::Track> tracks;
        for (int i = 1; i <= count; ++i)
            tracks.append(track(QStringLiteral("Track %1").arg(i), {}, duration));
        rig.player->enqueue(tracks);
        return tracks;
    }

    // A remote queue of `count` items "a0" … on "kitchen", each at server index 10 + row.
    static MusicBackendKit::RemoteQueueSnapshot snapshot(int count, std::optional<qint64> current,
                                                         const QString& output = QStringLiteral("kitchen"))
    {
        QList<MusicBackendKit::RemoteQueueItem> items;
        for (int i = 0; i < count; ++i)
            items.append(MusicBackendKit::RemoteQueueItem(QStringLiteral("a%1").arg(i), 10 + i,
                                                          QStringLiteral("Song %1").arg(i), std::nullopt,
                                                          std::nullopt, 60, std::nullopt, true));
        return MusicBackendKit::RemoteQueueSnapshot(MusicBackendKit::OutputDevice::ID(output), items, current,
                                                    std::nullopt, true);
    }

    // The ids of the remote items shown, in order.
    QStringList remoteItemIDs() const
    {
        QStringList ids;
        if (model->remote())
            for (const MusicBackendKit::RemoteQueueItem& item : model->remote()->items)
                ids << item.id;
        return ids;
    }

    // The titles of the local queue, in order.
    QStringList queueTitles()
    {
        QStringList titles;
        for (const AudioCore::Track& track : rig.player->queue().tracks())
            titles << track.title;
        return titles;
    }

    AudioCoreTestSupport::PlayerRig rig;
    Support::InMemoryDefaults defaults;
    PlaylistEditServer server;
    bool isLocal = true;
    bool isPlayingLocalQueue = true;
    int playLocalCalls = 0;
    QList<int> playedRemote;
    int refusals = 0;
    QStringList notices;
    std::unique_ptr<Tavlen::PlaylistModel> model;
};

} // namespace TavlenTests
