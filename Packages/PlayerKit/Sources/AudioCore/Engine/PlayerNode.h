// The engine's source node: plays file segments and PCM buffers strictly in schedule order, back
// to back, on its own timeline of node sample frames.
//
// Timeline: node sample time is 0 at the first frame after play() (or play(at)) from stopped,
// counts rendered node frames while playing (silence included), stands still while paused and
// is 0 again after stop(). A buffer scheduled at node time T starts there, with silence before
// it; a T already passed starts right after what precedes it. A file segment whose decoded
// audio is not ready yet holds the timeline: the missing part of a block is silence that does
// not advance node time (counted by starvedFrames()).
//
// Completions: each handler runs exactly once, in schedule order, on the engine's callback
// thread ("tv-engine-cb"; inside ManualRenderOutput::pump() in manual rendering), never on the
// render thread. dataConsumed fires once the render thread has taken the last frame,
// dataPlayedBack once that frame has passed the output's latency. stop() fires every pending
// handler.
//
// Threads: every operation may be called from any thread; they serialize among themselves and
// reach the render thread in call order at the start of its next block (at once while the
// engine does not render).
#pragma once

#include "AudioCore/Engine/AudioTime.h"

#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>

namespace AudioCore {

class AudioFile;
class EngineCore;
class PcmBuffer;

enum class CompletionType { dataConsumed, dataPlayedBack };

// The exact length of a file segment, known once its decoder has reached its end.
struct SegmentLength {
    qint64 fileFrames = 0; // frames read from the file, at its own rate
    qint64 nodeFrames = 0; // frames the segment plays, at the node's rate
    // The decoder stopped at an error (a failed read, a run of damaged packets): the frames
    // before it still play, and the track has failed.
    bool failed = false;
    bool operator==(const SegmentLength&) const = default;
};

class PlayerNode {
public:
    using CompletionHandler = std::function<void()>;
    // Where the node's timeline stood when the last block was rendered.
    struct Reading {
        qint64 sampleTime = 0; // node frames at the block's first frame
        AudioTime renderTime; // the block's engine sample time and host time
    };
    using LengthHandler = std::function<void(SegmentLength)>;

    // A frame count that plays the file to its real end.
    static constexpr quint32 toEndOfFile = 4294967295u;

    explicit PlayerNode(std::shared_ptr<EngineCore> core);
    ~PlayerNode();
    PlayerNode(const PlayerNode&) = delete;
    PlayerNode& operator=(const PlayerNode&) = delete;

    // Plays frameCount file frames from startFrame, or up to the decoder's real end of file,
    // whichever comes first, resampled to the node's rate. The file is read through its own
    // duplicate of the file's descriptor, so the caller may close or move the file afterwards
    // and the file on disk may be renamed or deleted. Once the decoder has reached the end, the
    // optional lengthHandler receives the exact length, on the callback thread, before the
    // completion.
    void scheduleSegment(const AudioFile& file, qint64 startFrame, quint32 frameCount,
                         CompletionType completionType, CompletionHandler handler,
                         LengthHandler lengthHandler = {});

    // Plays the buffer's frameLength frames (1 or 2 channels at the node's rate) after what is
    // scheduled, or at node sample time `at` when given with a valid sample time. A buffer
    // scheduled under an older stop count than stopCount() is refused: its handler fires at
    // once and nothing plays.
    void scheduleBuffer(std::shared_ptr<const PcmBuffer> buffer, std::optional<AudioTime> at,
                        CompletionType completionType, CompletionHandler handler,
                        std::optional<quint64> stopCount = std::nullopt);

    void play();
    // Node frame 0 is the output frame whose host time is at.hostTime; a time already past
    // starts at the next block. Without a valid host time it is play().
    void play(const AudioTime& at);
    void pause();
    // Drops everything scheduled (firing each pending handler once) and resets node time to 0.
    void stop();

    bool isPlaying() const;
    // Rises with every stop() of the node and of the engine.
    quint64 stopCount() const;

    // -1 full left ... +1 full right, a balance with unity centre; out of range clamps, a
    // non-finite value is ignored.
    float pan() const;
    void setPan(float pan);

    // The engine's sample time and host time of the last rendered block; absent while the
    // engine is not running.
    std::optional<AudioTime> lastRenderTime() const;
    // The node's own sample time for an engine render time; absent while the node is not
    // playing; negative before a timed start.
    std::optional<AudioTime> playerTime(const AudioTime& nodeTime) const;

    // The node time at the start of the last rendered block, with that block's render time. It
    // reflects every stop and start made before the call: absent while the engine does not
    // render, while the node is stopped or paused, until a block has been rendered since the
    // node's latest stop or start, and while a timed start still lies ahead.
    std::optional<Reading> reading() const;

    // Node-time frames a file segment held back because its decoded audio was not ready.
    qint64 starvedFrames() const;

private:
    std::shared_ptr<EngineCore> core_;
};

} // namespace AudioCore
