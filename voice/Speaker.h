// Speaking on a thread of its own: speaking and stopping hand work over and return at once,
// while that thread synthesises and feeds the audio output in small periods.
#pragma once

#include "voice/AudioOutput.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

class TSpeaker {
public:
    explicit TSpeaker(std::unique_ptr<TAudioOutput> output);
    TSpeaker(const TSpeaker&) = delete;
    TSpeaker& operator=(const TSpeaker&) = delete;
    // Cuts off any speech and waits for the thread to end.
    ~TSpeaker();

    // Cuts off any speech and starts reading the code page 950 text (not valid code page 950:
    // nothing). The first call opens the output; without one the speaker stays silent.
    void Speak(std::string_view cp950);
    // Cuts off any speech.
    void Stop();

private:
    void Run();
    void Read(const std::string& utf8, unsigned generation);
    bool Current(unsigned generation) const { return generation_.load() == generation; }

    std::unique_ptr<TAudioOutput> output_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool opened_ = false;
    bool quit_ = false;
    std::optional<std::string> pending_;
    // Every speak and stop makes what is being read out of date.
    std::atomic<unsigned> generation_{0};
    std::thread thread_;
};
