// An audio output that plays nothing but takes samples at real-time pace, like a sound card
// with a short buffer; it reports what it is handed, for tests and benchmarks.
#pragma once

#include "voice/AudioOutput.h"

#include <functional>

struct TOutputEvent {
    enum class TKind { Write, Drop } kind;
    std::size_t samples; // written, for a Write
    std::chrono::steady_clock::time_point at;
};

class TPacedNullOutput : public TAudioOutput {
public:
    using TObserver = std::function<void(const TOutputEvent&)>;

    // `available` false stands for a machine without sound: Open fails.
    explicit TPacedNullOutput(TObserver observer = {}, bool available = true,
                              std::chrono::microseconds buffer = std::chrono::milliseconds(60));

    bool Open(int sampleRate) override;
    std::optional<std::size_t> Write(std::span<const std::int16_t> samples) override;
    std::chrono::microseconds Queued() override;
    void Drop() override;
    void Close() override {}

private:
    // Takes off the queue what has been played by `now`.
    void Play(std::chrono::steady_clock::time_point now);

    TObserver observer_;
    bool available_;
    std::chrono::microseconds buffer_;
    int sampleRate_ = 0;
    double queuedFrames_ = 0;
    std::chrono::steady_clock::time_point playedUntil_{};
};
