// The speaker's thread and the hand-over to it.
#include "voice/Speaker.h"

#include "platform/sysutils/Cp950.h"
#include "voice/Synthesiser.h"

#include <algorithm>

namespace {

// About 12 ms at 22050 Hz: how late a stop can be noticed while the output is full.
constexpr std::size_t kPeriodSamples = 256;
constexpr auto kLongestWait = std::chrono::milliseconds(10);

} // namespace

TSpeaker::TSpeaker(std::unique_ptr<TAudioOutput> output) : output_(std::move(output)) {}

TSpeaker::~TSpeaker() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        ++generation_;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void TSpeaker::Speak(std::string_view cp950) {
    // Converted here, not on the speaker's thread: that thread must never be inside the dynamic
    // loader (iconv may load a module) while the library holding it is being unloaded.
    std::optional<std::string> utf8 = Cp950ToUtf8(cp950);
    {
        std::lock_guard lock(mutex_);
        ++generation_;
        pending_.reset();
        if (!opened_) {
            // Opened here for the same reason; the open never waits for a busy device.
            opened_ = true;
            if (output_->Open(kSampleRate))
                thread_ = std::thread(&TSpeaker::Run, this);
        }
        if (!thread_.joinable() || !utf8 || utf8->empty())
            return;
        pending_ = std::move(utf8);
    }
    wake_.notify_all();
}

void TSpeaker::Stop() {
    {
        std::lock_guard lock(mutex_);
        ++generation_;
        pending_.reset();
    }
    wake_.notify_all();
}

void TSpeaker::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return quit_ || pending_.has_value(); });
        if (quit_)
            return;
        const std::string text = std::move(*pending_);
        pending_.reset();
        const unsigned generation = generation_.load();
        lock.unlock();
        Read(text, generation);
        lock.lock();
    }
}

void TSpeaker::Read(const std::string& utf8, unsigned generation) {
    Synthesise(utf8, [this, generation](std::span<const std::int16_t> samples) {
        while (!samples.empty()) {
            if (!Current(generation))
                return false;
            const std::size_t period = std::min(samples.size(), kPeriodSamples);
            output_->Write(samples.first(period));
            samples = samples.subspan(period);
        }
        return Current(generation);
    });
    // The end of the text still plays from the output's queue, unless something cuts it off.
    {
        std::unique_lock lock(mutex_);
        while (Current(generation)) {
            const std::chrono::microseconds queued = output_->Queued();
            if (queued.count() <= 0)
                break;
            wake_.wait_for(lock, std::min<std::chrono::microseconds>(queued, kLongestWait));
        }
    }
    output_->Drop();
}
