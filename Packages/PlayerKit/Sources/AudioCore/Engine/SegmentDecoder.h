// Decodes one file segment to stereo planar float at the node's rate: its own demuxer and
// decoder over a duplicate of the file's descriptor (read by position, so other readers of the
// same file do not disturb it), the same safe settings as the file's own open (our I/O only, no
// nested opens, the container the file was recognised as), libswresample for rate and channel
// conversion. Runs on the decode worker only.
//
// Start: seeks to at most the start frame, then decodes and discards up to it. Length: the
// requested file frames or up to the real end of file; output is trimmed or padded to exactly
// GaplessScheduler::nodeFrames() of the file frames read, counted at the file's first rate. A
// file whose rate, channels or sample format change partway (joined files) gets a new resampler
// at each change. Non-finite samples become 0; a damaged packet is skipped. A read error, more
// than 64 damaged packets in a row or a failed conversion ends the segment where it stands:
// what was converted before still plays, and failure() says why.
#pragma once

#include <QtGlobal>
#include <memory>
#include <vector>

struct AVInputFormat;

namespace AudioCore {

class SegmentDecoder {
public:
    // Takes ownership of `descriptor`. Never throws; a decoder that cannot be set up produces
    // nothing (see failed()).
    SegmentDecoder(int descriptor, const AVInputFormat* format, int streamIndex, qint64 startFrame,
                   qint64 frameCount, double nodeRate);
    ~SegmentDecoder();
    SegmentDecoder(const SegmentDecoder&) = delete;
    SegmentDecoder& operator=(const SegmentDecoder&) = delete;

    // Appends the next converted frames (possibly none) to left and right. False once the
    // segment has ended; the final frames have been appended then.
    bool decodeMore(std::vector<float>& left, std::vector<float>& right);

    // Only meaningful once decodeMore answered false.
    qint64 fileFramesRead() const;
    qint64 nodeFramesProduced() const;
    // Why the segment ended early, for the log; empty when it reached its end normally. The
    // frames converted before the failure were handed out.
    const QByteArray& failure() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace AudioCore
