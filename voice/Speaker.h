// Speaking on a thread of its own: speaking and stopping hand work over and return at once,
// while that thread brings in the synthesiser and the audio output, synthesises, and feeds the
// output in small periods.
#pragma once

#include "voice/AudioOutput.h"
#include "voice/Synthesiser.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

class TSpeaker {
public:
    using TClock = std::function<std::chrono::steady_clock::time_point()>;
    // After a failed start-up (no output, say) the next one waits at least this long.
    static constexpr std::chrono::seconds kRetryInterval{1};

    // Starts the thread; nothing is loaded or opened until the first Speak.
    explicit TSpeaker(std::unique_ptr<TAudioOutput> output,
                      TClock clock = &std::chrono::steady_clock::now);
    TSpeaker(const TSpeaker&) = delete;
    TSpeaker& operator=(const TSpeaker&) = delete;
    // Cuts off any speech, waits for the thread to end, then closes the output and lets go of
    // the libraries the thread brought in.
    ~TSpeaker();

    // Cuts off any speech and hands the code page 950 text to the thread (not valid code page
    // 950: nothing). Without a synthesiser or an output the thread sets them up first, at most
    // once in kRetryInterval; until they are up, the texts are dropped.
    void Speak(std::string_view cp950);
    // Cuts off any speech, and waits for a start-up in progress to end.
    void Stop();

private:
    void Run();
    bool StartedUp();
    void Read(const std::string& utf8, unsigned generation);
    bool Current(unsigned generation) const { return generation_.load() == generation; }

    std::unique_ptr<TAudioOutput> output_;
    TSynthesiser synthesiser_;
    TClock clock_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable startedUp_;
    bool quit_ = false;
    bool startingUp_ = false;
    bool synthesiserOpen_ = false;
    bool outputOpen_ = false;
    std::optional<std::chrono::steady_clock::time_point> lastStartUp_;
    std::optional<std::string> pending_;
    // Every speak and stop makes what is being read out of date.
    std::atomic<unsigned> generation_{0};
    std::thread thread_;
};
