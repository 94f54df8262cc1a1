// espeak-ng in its synchronous mode: no thread and no audio device of its own.
#include "voice/Synthesiser.h"

#include <espeak-ng/speak_lib.h>

#include <mutex>
#include <string>

namespace {

// The voice "cmn" misreads several characters (百 among them); the pinyin one reads them all.
constexpr char kVoice[] = "cmn-latn-pinyin";
constexpr int kWordsPerMinute = espeakRATE_NORMAL;
// espeak-ng hands samples over in pieces of this many milliseconds.
constexpr int kPieceMilliseconds = 50;

struct TSynthesis {
    const TSampleSink* sink;
    bool ended;
};

int OnSamples(short* samples, int count, espeak_EVENT* events) {
    if (samples == nullptr || count <= 0 || events == nullptr)
        return 0;
    auto* synthesis = static_cast<TSynthesis*>(events->user_data);
    if (synthesis == nullptr || synthesis->ended)
        return 1;
    if (!(*synthesis->sink)(
            std::span<const std::int16_t>(samples, static_cast<std::size_t>(count)))) {
        synthesis->ended = true;
        return 1;
    }
    return 0;
}

// espeak-ng keeps its state in globals: one synthesis at a time. Both live from load to unload,
// so espeak-ng is released only after everything that speaks through it has gone.
class TEspeak {
public:
    ~TEspeak() {
        std::lock_guard lock(mutex_);
        if (state_ == TState::Ready)
            espeak_Terminate();
    }

    std::mutex& Mutex() { return mutex_; }

    // With the mutex held.
    bool Ready() {
        if (state_ == TState::Unknown)
            state_ = SetUp() ? TState::Ready : TState::Failed;
        return state_ == TState::Ready;
    }

private:
    enum class TState { Unknown, Ready, Failed };

    static bool SetUp() {
        // DONT_EXIT: without it espeak-ng ends the process when its data are missing.
        if (espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, kPieceMilliseconds, nullptr,
                              espeakINITIALIZE_DONT_EXIT) != kSampleRate)
            return false;
        espeak_SetSynthCallback(&OnSamples);
        return espeak_SetVoiceByName(kVoice) == EE_OK &&
               espeak_SetParameter(espeakRATE, kWordsPerMinute, 0) == EE_OK;
    }

    std::mutex mutex_;
    TState state_ = TState::Unknown;
};

TEspeak espeak;

} // namespace

bool Synthesise(std::string_view utf8, const TSampleSink& sink) {
    std::lock_guard lock(espeak.Mutex());
    if (!espeak.Ready())
        return false;
    const std::string text(utf8);
    TSynthesis synthesis{&sink, false};
    const espeak_ERROR result = espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                                             espeakCHARS_UTF8, nullptr, &synthesis);
    return result == EE_OK && !synthesis.ended;
}

std::vector<std::int16_t> SynthesiseToMemory(std::string_view utf8) {
    std::vector<std::int16_t> all;
    Synthesise(utf8, [&all](std::span<const std::int16_t> samples) {
        all.insert(all.end(), samples.begin(), samples.end());
        return true;
    });
    return all;
}
