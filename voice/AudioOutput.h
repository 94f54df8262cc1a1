// Where the voice module's samples go: the sound card, or a stand-in that keeps real-time pace.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>

class TAudioOutput {
public:
    virtual ~TAudioOutput() = default;

    // Prepares for mono 16-bit samples at the rate; false when there is nothing to play on.
    // Never waits for a busy device.
    virtual bool Open(int sampleRate) = 0;
    // Queues samples for playing, waiting while the queue is full (about one period at most
    // for a period's worth of samples).
    virtual void Write(std::span<const std::int16_t> samples) = 0;
    // How much of what was written has not been played yet.
    virtual std::chrono::microseconds Queued() = 0;
    // Throws away everything not yet played, at once.
    virtual void Drop() = 0;
};
