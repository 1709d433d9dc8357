// A stand-in for the engine's main mixer: keeps the installed tap blocks (tests that watch the
// calling thread call them directly), notes removals, and plays buffers through a block on an
// audio thread of its own.
#pragma once

#include "AudioCore/Analyzer/TapPoint.h"

#include <QList>

#include <map>
#include <thread>
#include <vector>

namespace AudioCoreTestSupport {

class FakeTapPoint : public AudioCore::TapPoint {
public:
    void installTap(int bus, int bufferFrames, Block block) override
    {
        blocks[bus] = std::move(block);
        requestedFrames = bufferFrames;
    }
    void removeTap(int bus) override
    {
        removed.push_back(bus);
        blocks.erase(bus);
    }
    bool isAttachedToEngine() const override { return attached; }

    // Plays one buffer through the tap on an audio thread of its own.
    void deliver(const QList<QList<float>>& channels, int bus = 0)
    {
        std::vector<const float*> pointers;
        for (const QList<float>& channel : channels)
            pointers.push_back(channel.constData());
        const qint64 frames = channels.isEmpty() ? 0 : channels[0].size();
        const Block& block = blocks.at(bus);
        std::thread audio([&] { block(pointers.data(), int(pointers.size()), frames); });
        audio.join();
    }

    std::map<int, Block> blocks;
    std::vector<int> removed;
    int requestedFrames = 0;
    bool attached = true;
};

} // namespace AudioCoreTestSupport
