// The speaker's thread and the hand-over to it.
//
// The library holding this code is unloaded by dlclose, which runs the destructor with glibc's
// loader lock held; the destructor joins the thread. A thread inside the dynamic loader at that
// moment (dlopen of espeak-ng or ALSA, ALSA loading its plugins, iconv loading a module) would
// wait for that lock forever. So the thread does loader work only in a start-up, which happens
// only on a Speak and which Stop waits out; the host always stops before it unloads. Reading
// does no loader work: the text is converted on the caller's thread, espeak-ng synthesises from
// data already loaded, and ALSA writes to an open device. Whatever the thread brought in is
// released by the destructor after the join, on the unloading thread, which may take the loader
// lock again (it is recursive) while the thread is gone; espeak-ng itself stays loaded (see
// voice/Synthesiser.cpp).
#include "voice/Speaker.h"

#include "platform/sysutils/Cp950.h"

#include <algorithm>

namespace {

// About 12 ms at 22050 Hz: how late a stop can be noticed while the output is full.
constexpr std::size_t kPeriodSamples = 256;
constexpr auto kLongestWait = std::chrono::milliseconds(10);

} // namespace

TSpeaker::TSpeaker(std::unique_ptr<TAudioOutput> output, TClock clock)
    : output_(std::move(output)), clock_(std::move(clock)), thread_(&TSpeaker::Run, this) {}

TSpeaker::~TSpeaker() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        ++generation_;
    }
    wake_.notify_all();
    thread_.join();
}

void TSpeaker::Speak(std::string_view cp950) {
    std::optional<std::string> utf8 = Cp950ToUtf8(cp950);
    {
        std::lock_guard lock(mutex_);
        ++generation_;
        pending_.reset();
        if (!utf8 || utf8->empty())
            return;
        pending_ = std::move(utf8);
    }
    wake_.notify_all();
}

void TSpeaker::Stop() {
    std::unique_lock lock(mutex_);
    ++generation_;
    pending_.reset();
    const bool startingUp = startingUp_;
    lock.unlock();
    wake_.notify_all();
    if (!startingUp)
        return;
    lock.lock();
    startedUp_.wait(lock, [this] { return !startingUp_; });
}

void TSpeaker::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return quit_ || pending_.has_value(); });
        if (quit_)
            break;
        const std::string text = std::move(*pending_);
        pending_.reset();
        const unsigned generation = generation_.load();
        if (!(synthesiserOpen_ && outputOpen_)) {
            const auto now = clock_();
            if (lastStartUp_ && now - *lastStartUp_ < kRetryInterval)
                continue;
            lastStartUp_ = now;
            startingUp_ = true;
            lock.unlock();
            const bool ready = StartedUp();
            lock.lock();
            startingUp_ = false;
            startedUp_.notify_all();
            // A text stopped or replaced during the start-up is not read.
            if (!ready || quit_ || !Current(generation))
                continue;
        }
        lock.unlock();
        Read(text, generation);
        lock.lock();
    }
}

bool TSpeaker::StartedUp() {
    // Only this thread changes these two, and only here.
    synthesiserOpen_ = synthesiserOpen_ || synthesiser_.Open();
    outputOpen_ = outputOpen_ || (synthesiserOpen_ && output_->Open(kSampleRate));
    return synthesiserOpen_ && outputOpen_;
}

void TSpeaker::Read(const std::string& utf8, unsigned generation) {
    synthesiser_.Synthesise(utf8, [this, generation](std::span<const std::int16_t> samples) {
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
