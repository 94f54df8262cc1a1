// The speaker's thread and the hand-over to it.
//
// The library holding this code is unloaded by dlclose, which runs the destructor with glibc's
// loader lock held. A thread inside the dynamic loader at that moment (dlopen of espeak-ng or
// ALSA, ALSA loading its plugins) waits for that lock, and a thread inside a sound device that
// stopped (a hung sound server; ALSA's file device opening or writing a FIFO nobody reads, which
// blocks whatever mode the device was opened in) may never come back: joining either would hold
// the program for ever. So nothing on the caller's side waits without a bound: speaking and
// stopping only hand over, and the destructor waits a short while, then leaves the thread
// behind with the state it uses (kept alive by the thread's own reference).
//
// The code such a thread runs must stay mapped, and glibc unmaps a library after its destructors
// whatever they do, so the decision is made before any unload: from each speak until a stop
// finds the thread idle, the hold keeps the library loaded. The host stops before it unloads;
// an unload after a stop that found the thread idle finds it idle still and joins it at once,
// and one after a stop that found it at work unloads nothing. Whatever a joined thread brought
// in is released after the join, on the unloading thread, which may take the loader lock again
// (it is recursive); espeak-ng itself stays loaded (see voice/Synthesiser.cpp).
#include "voice/Speaker.h"

#include "platform/sysutils/Cp950.h"
#include "voice/Synthesiser.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <optional>
#include <string>

#include <pthread.h>

using std::chrono::steady_clock;

namespace {

// About 12 ms at 22050 Hz: how late a stop can be noticed while the output is full.
constexpr std::size_t kPeriodSamples = 256;
constexpr auto kLongestWait = std::chrono::milliseconds(10);

} // namespace

struct TSpeaker::TState {
    TState(std::unique_ptr<TAudioOutput> output, TClock clock)
        : Output(std::move(output)), Clock(std::move(clock)) {}

    void Run();
    bool StartedUp();
    // False when the output failed or stalled.
    bool Read(const std::string& utf8, unsigned generation);
    bool Current(unsigned generation) const { return Generation.load() == generation; }

    std::unique_ptr<TAudioOutput> Output;
    TSynthesiser Synthesiser;
    TClock Clock;
    std::mutex Mutex;
    std::condition_variable Wake;
    std::condition_variable Ended;
    bool Quit = false;
    bool Working = false;
    bool HasEnded = false;
    // Only the thread changes these three.
    bool SynthesiserOpen = false;
    bool OutputOpen = false;
    std::optional<steady_clock::time_point> LastStartUp;
    std::optional<std::string> Pending;
    // Every speak and stop makes what is being read out of date.
    std::atomic<unsigned> Generation{0};
};

TSpeaker::TSpeaker(std::unique_ptr<TAudioOutput> output, TClock clock, THold hold)
    : state_(std::make_shared<TState>(std::move(output), std::move(clock))), hold_(std::move(hold)),
      thread_([state = state_] { state->Run(); }) {}

TSpeaker::~TSpeaker() {
    std::unique_lock lock(state_->Mutex);
    state_->Quit = true;
    ++state_->Generation;
    state_->Wake.notify_all();
    const bool ended = state_->Ended.wait_for(lock, kEndWait, [this] { return state_->HasEnded; });
    lock.unlock();
    if (ended)
        thread_.join();
    else
        thread_.detach();
}

void TSpeaker::Speak(std::string_view cp950) {
    std::optional<std::string> utf8 = Cp950ToUtf8(cp950);
    std::lock_guard hold(holdMutex_);
    // Taken while the thread cannot be inside the loader: it was idle when last let go of.
    if (hold_)
        hold_(true);
    {
        std::lock_guard lock(state_->Mutex);
        ++state_->Generation;
        state_->Pending.reset();
        if (utf8 && !utf8->empty())
            state_->Pending = std::move(utf8);
    }
    state_->Wake.notify_all();
}

void TSpeaker::Stop() {
    std::lock_guard hold(holdMutex_);
    bool idle = false;
    {
        std::lock_guard lock(state_->Mutex);
        ++state_->Generation;
        state_->Pending.reset();
        idle = !state_->Working;
    }
    state_->Wake.notify_all();
    // Idle with nothing to do, it stays idle until the next Speak.
    if (idle && hold_)
        hold_(false);
}

void TSpeaker::TState::Run() {
    // A sound output writing into a pipe whose reader went away fails its write; the signal
    // that comes with it would otherwise end the whole program.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

    std::unique_lock lock(Mutex);
    for (;;) {
        Working = false;
        Wake.wait(lock, [this] { return Quit || Pending.has_value(); });
        if (Quit)
            break;
        Working = true;
        const std::string text = std::move(*Pending);
        Pending.reset();
        const unsigned generation = Generation.load();
        if (!(SynthesiserOpen && OutputOpen)) {
            const auto now = Clock();
            if (LastStartUp && now - *LastStartUp < kRetryInterval)
                continue;
            LastStartUp = now;
            lock.unlock();
            const bool ready = StartedUp();
            lock.lock();
            // A text stopped or replaced during the start-up is not read.
            if (!ready || Quit || !Current(generation))
                continue;
        }
        lock.unlock();
        const bool played = Read(text, generation);
        if (!played) {
            Output->Close();
            OutputOpen = false;
        }
        lock.lock();
        if (!played)
            LastStartUp = Clock();
    }
    HasEnded = true;
    Ended.notify_all();
}

bool TSpeaker::TState::StartedUp() {
    SynthesiserOpen = SynthesiserOpen || Synthesiser.Open();
    OutputOpen = OutputOpen || (SynthesiserOpen && Output->Open(kSampleRate));
    return SynthesiserOpen && OutputOpen;
}

bool TSpeaker::TState::Read(const std::string& utf8, unsigned generation) {
    bool failed = false;
    Synthesiser.Synthesise(utf8, [&](std::span<const std::int16_t> samples) {
        auto progressed = steady_clock::now();
        while (!samples.empty()) {
            if (!Current(generation))
                return false;
            const std::optional<std::size_t> taken =
                Output->Write(samples.first(std::min(samples.size(), kPeriodSamples)));
            const auto now = steady_clock::now();
            if (!taken || (*taken == 0 && now - progressed > kStallLimit)) {
                failed = true;
                return false;
            }
            if (*taken > 0)
                progressed = now;
            samples = samples.subspan(std::min(*taken, samples.size()));
        }
        return Current(generation);
    });
    // The end of the text still plays from the output's queue, unless something cuts it off or
    // the output stops playing it.
    auto progressed = steady_clock::now();
    std::chrono::microseconds last = std::chrono::microseconds::max();
    while (!failed && Current(generation)) {
        const std::chrono::microseconds queued = Output->Queued();
        if (queued.count() <= 0)
            break;
        const auto now = steady_clock::now();
        if (queued < last)
            progressed = now;
        else if (now - progressed > kStallLimit)
            failed = true;
        last = queued;
        std::unique_lock lock(Mutex);
        Wake.wait_for(lock, std::min<std::chrono::microseconds>(queued, kLongestWait),
                      [&] { return !Current(generation); });
    }
    if (!failed)
        Output->Drop();
    return !failed;
}
