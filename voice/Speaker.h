// Speaking on a thread of its own: speaking and stopping hand work over and return at once,
// while that thread brings in the synthesiser and the audio output, synthesises, and feeds the
// output in small periods. Nothing here waits on that thread without a bound: an output that
// blocks holds up only the thread.
#pragma once

#include "voice/AudioOutput.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

class TSpeaker {
public:
    using TClock = std::function<std::chrono::steady_clock::time_point()>;
    // Called on the caller's thread: true before a text is handed over, false when a stop finds
    // the thread idle. Between the two the thread's code must stay loaded, since nothing waits
    // for the thread (the module holds a reference to itself). Never both at once, and never
    // while the thread is inside the dynamic loader.
    using THold = std::function<void(bool working)>;
    // After a failed start-up (no output, say) or a stalled output the next start-up waits at
    // least this long.
    static constexpr std::chrono::seconds kRetryInterval{1};
    // An output that takes nothing for this long has stalled: it is let go, and opened again
    // as after a failed start-up.
    static constexpr std::chrono::milliseconds kStallLimit{500};
    // How long the destructor waits for the thread to end; after that it is left behind, with
    // what it uses.
    static constexpr std::chrono::milliseconds kEndWait{500};

    // Starts the thread; nothing is loaded or opened until the first Speak.
    explicit TSpeaker(std::unique_ptr<TAudioOutput> output,
                      TClock clock = &std::chrono::steady_clock::now, THold hold = {});
    TSpeaker(const TSpeaker&) = delete;
    TSpeaker& operator=(const TSpeaker&) = delete;
    // Cuts off any speech and waits, at most kEndWait, for the thread to end; then the output is
    // closed and the libraries the thread brought in let go of, on this thread. A thread that
    // does not end in time keeps the output and the synthesiser, and is left to itself.
    ~TSpeaker();

    // Cuts off any speech and hands the code page 950 text to the thread (not valid code page
    // 950: nothing). Without a synthesiser or an output the thread sets them up first, at most
    // once in kRetryInterval; until they are up, the texts are dropped.
    void Speak(std::string_view cp950);
    // Cuts off any speech.
    void Stop();

private:
    struct TState;

    std::shared_ptr<TState> state_;
    THold hold_;
    // Keeps each speak's hold and hand-over, and each stop's hand-over and release, in one piece
    // when callers come from several threads; the speaker's thread never takes it.
    std::mutex holdMutex_;
    std::thread thread_;
};
