// The paced stand-in for a sound card.
#include "voice/PacedNullOutput.h"

#include <algorithm>
#include <thread>

using std::chrono::steady_clock;

TPacedNullOutput::TPacedNullOutput(TObserver observer, bool available,
                                   std::chrono::microseconds buffer)
    : observer_(std::move(observer)), available_(available), buffer_(buffer) {}

bool TPacedNullOutput::Open(int sampleRate) {
    sampleRate_ = sampleRate;
    playedUntil_ = steady_clock::now();
    return available_;
}

// Playback is simulated without a thread: each call removes the frames that the time since the
// last call would have played. At 16000 Hz, 480 queued frames are 320 after 10 ms. The floor of
// zero keeps idle time from counting towards later samples.
void TPacedNullOutput::Play(steady_clock::time_point now) {
    const double elapsed = std::chrono::duration<double>(now - playedUntil_).count();
    queuedFrames_ = std::max(0.0, queuedFrames_ - elapsed * sampleRate_);
    playedUntil_ = now;
}

std::optional<std::size_t> TPacedNullOutput::Write(std::span<const std::int16_t> samples) {
    const double capacity = std::chrono::duration<double>(buffer_).count() * sampleRate_;
    const auto frames = static_cast<double>(samples.size());
    Play(steady_clock::now());
    // Sleeps just until the excess would have played. With room for 960 frames at 16000 Hz, 800
    // queued and 320 new, that is 160 frames or 10 ms.
    if (queuedFrames_ + frames > capacity) {
        const double waitSeconds = (queuedFrames_ + frames - capacity) / sampleRate_;
        std::this_thread::sleep_for(std::chrono::duration<double>(waitSeconds));
        // Measured again because a sleep can last longer than asked.
        Play(steady_clock::now());
    }
    queuedFrames_ += frames;
    if (observer_)
        observer_({TOutputEvent::TKind::Write, samples.size(), steady_clock::now()});
    // Unlike a real device, it takes the whole span every time.
    return samples.size();
}

std::chrono::microseconds TPacedNullOutput::Queued() {
    Play(steady_clock::now());
    return std::chrono::microseconds(static_cast<long long>(queuedFrames_ * 1e6 / sampleRate_));
}

void TPacedNullOutput::Drop() {
    queuedFrames_ = 0;
    playedUntil_ = steady_clock::now();
    // The event carries zero, not the number of frames discarded.
    if (observer_)
        observer_({TOutputEvent::TKind::Drop, 0, steady_clock::now()});
}
