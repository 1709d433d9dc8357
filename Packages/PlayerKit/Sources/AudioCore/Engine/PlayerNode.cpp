/*
 * Forwards every node operation to the shared core. A scheduled buffer is packed into an
 * ItemMessage, and a file segment into a duplicated descriptor plus the demuxer's input format, so
 * the core works without the caller's file object. Playing state, pan and timing are read back
 * from the core.
 */
#include "AudioCore/Engine/PlayerNode.h"

#include "AudioCore/Import/AudioFile.h"
#include "AudioCore/Engine/EngineCore.h"
#include "AudioCore/Engine/EngineMessage.h"

#include <fcntl.h>

extern "C" {
#include <libavformat/avformat.h>
}

namespace AudioCore {

PlayerNode::PlayerNode(std::shared_ptr<EngineCore> core) : core_(std::move(core)) {}
PlayerNode::~PlayerNode() = default;

void PlayerNode::scheduleSegment(const AudioFile& file, qint64 startFrame, quint32 frameCount,
                                 CompletionType completionType, CompletionHandler handler,
                                 LengthHandler lengthHandler)
{
    // The descriptor is duplicated with close-on-exec, so closing the file's own descriptor does
    // not close the copy handed to the core. A file without a descriptor passes -1, and one
    // without a format context passes a null format.
    const int descriptor = file.descriptor() >= 0 ? ::fcntl(file.descriptor(), F_DUPFD_CLOEXEC, 0) : -1;
    const AVFormatContext* format = file.formatContext();
    core_->scheduleSegment(descriptor, format ? format->iformat : nullptr, file.streamIndex(), startFrame,
                           qint64(frameCount), completionType, std::move(handler), std::move(lengthHandler));
}

void PlayerNode::scheduleBuffer(std::shared_ptr<const PcmBuffer> buffer, std::optional<AudioTime> at,
                                CompletionType completionType, CompletionHandler handler,
                                std::optional<quint64> stopCount)
{
    auto item = std::make_unique<ItemMessage>();
    item->buffer = std::move(buffer);
    // A time without a valid sample time leaves the item unpositioned; the host time in at is not
    // used here.
    if (at && at->isSampleTimeValid())
        item->at = at->sampleTime;
    item->completionType = completionType;
    item->handler = std::move(handler);
    core_->schedule(std::move(item), stopCount);
}

void PlayerNode::play()
{
    core_->play(std::nullopt);
}

void PlayerNode::play(const AudioTime& at)
{
    // An invalid host time falls back to the same call as play().
    core_->play(at.isHostTimeValid() ? std::optional<qint64>(at.hostTime) : std::nullopt);
}

void PlayerNode::pause()
{
    core_->pause();
}

void PlayerNode::stop()
{
    core_->stopNode();
}

bool PlayerNode::isPlaying() const
{
    return core_->isPlaying();
}

quint64 PlayerNode::stopCount() const
{
    return core_->stopCount();
}

float PlayerNode::pan() const
{
    return core_->pan();
}

void PlayerNode::setPan(float pan)
{
    core_->setPan(pan);
}

std::optional<AudioTime> PlayerNode::lastRenderTime() const
{
    return core_->lastRenderTime();
}

std::optional<AudioTime> PlayerNode::playerTime(const AudioTime& nodeTime) const
{
    return core_->playerTime(nodeTime);
}

std::optional<PlayerNode::Reading> PlayerNode::reading() const
{
    return core_->reading();
}

qint64 PlayerNode::starvedFrames() const
{
    return core_->starvedFrames();
}

} // namespace AudioCore
