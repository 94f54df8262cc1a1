// Where the voice module's samples go: the sound card, or a stand-in that keeps real-time pace.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

class TAudioOutput {
public:
    virtual ~TAudioOutput() = default;

    // Prepares for mono 16-bit samples at the rate; false when there is nothing to play on.
    // Never waits for a busy device.
    virtual bool Open(int sampleRate) = 0;
    // Queues what fits of the samples, waiting a little (about a period) for room when the
    // queue is full: how many it took, none when the device took none in that time, or nothing
    // when the device failed.
    virtual std::optional<std::size_t> Write(std::span<const std::int16_t> samples) = 0;
    // How much of what was written has not been played yet.
    virtual std::chrono::microseconds Queued() = 0;
    // Throws away everything not yet played, at once.
    virtual void Drop() = 0;
    // Lets go of the device; the next Open opens it afresh.
    virtual void Close() = 0;
};
