// espeak-ng in its synchronous mode (no audio device of its own), reached through functions
// looked up in its library at run time.
//
// espeak-ng 1.51 cannot be released and set up again within one load of its library (the second
// espeak_Terminate waits forever for its queue thread), and its release leaves the second
// language's dictionary (used for Latin words), the voice list and an audio object allocated; an
// unload would then orphan about 185 KB. So its library stays loaded once brought in, and it is
// set up once in the process: what it keeps stays reachable from its own globals, and a voice
// module loaded again finds it ready.
#include "voice/Synthesiser.h"

#include "voice/SpokenText.h"

#include <espeak-ng/speak_lib.h>

#include <exception>
#include <mutex>
#include <thread>

namespace {

constexpr char kLibrary[] = "libespeak-ng.so.1";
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

// espeak-ng's functions, and the turns taken at its one global state.
struct TEspeak {
    decltype(&espeak_Initialize) Initialize = nullptr;
    decltype(&espeak_SetSynthCallback) SetSynthCallback = nullptr;
    decltype(&espeak_SetVoiceByName) SetVoiceByName = nullptr;
    decltype(&espeak_SetParameter) SetParameter = nullptr;
    decltype(&espeak_Synth) Synth = nullptr;
    decltype(&espeak_TextToPhonemes) TextToPhonemes = nullptr;
    decltype(&espeak_Info) Info = nullptr;

    std::mutex Mutex;

    bool Resolve(const TSharedLibrary& library) {
        return library.Resolve(Initialize, "espeak_Initialize") &&
               library.Resolve(SetSynthCallback, "espeak_SetSynthCallback") &&
               library.Resolve(SetVoiceByName, "espeak_SetVoiceByName") &&
               library.Resolve(SetParameter, "espeak_SetParameter") &&
               library.Resolve(Synth, "espeak_Synth") &&
               library.Resolve(TextToPhonemes, "espeak_TextToPhonemes") &&
               library.Resolve(Info, "espeak_Info");
    }

    // Set up already, by this code or by an earlier load of it: its data folder is known.
    bool SetUp() const {
        const char* data = nullptr;
        Info(&data);
        return data != nullptr && *data != '\0';
    }
};

TEspeak espeak;

// Whether this process may start one more thread now. espeak-ng's set-up starts its queue thread
// even in the synchronous mode, and asserts (ending the process) when that fails, as it does at
// a nearly exhausted limit of threads; so the set-up waits until one has just started.
bool ThreadCanStart() {
    try {
        std::thread([] {}).join();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

bool TSynthesiser::Open() {
    if (open_)
        return true;
    if (unusable_ || !library_.Open(kLibrary, true))
        return false;
    std::lock_guard lock(espeak.Mutex);
    if (!espeak.Resolve(library_)) {
        unusable_ = true;
        return false;
    }
    if (!espeak.SetUp() && !ThreadCanStart())
        return false;
    // DONT_EXIT: without it espeak-ng ends the process when its data are missing.
    if (!espeak.SetUp() && espeak.Initialize(AUDIO_OUTPUT_SYNCHRONOUS, kPieceMilliseconds, nullptr,
                                             espeakINITIALIZE_DONT_EXIT) != kSampleRate) {
        unusable_ = true;
        return false;
    }
    // Set each time: a callback set by an earlier load of this code pointed into it.
    espeak.SetSynthCallback(&OnSamples);
    if (espeak.SetVoiceByName(kVoice) != EE_OK ||
        espeak.SetParameter(espeakRATE, kWordsPerMinute, 0) != EE_OK) {
        unusable_ = true;
        return false;
    }
    open_ = true;
    return true;
}

bool TSynthesiser::Synthesise(std::string_view utf8, const TSampleSink& sink) {
    if (!open_)
        return false;
    std::lock_guard lock(espeak.Mutex);
    const std::string text = SpokenText(utf8);
    TSynthesis synthesis{&sink, false};
    const espeak_ERROR result = espeak.Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                                             espeakCHARS_UTF8, nullptr, &synthesis);
    return result == EE_OK && !synthesis.ended;
}

std::vector<std::int16_t> TSynthesiser::ToMemory(std::string_view utf8) {
    std::vector<std::int16_t> all;
    Synthesise(utf8, [&all](std::span<const std::int16_t> samples) {
        all.insert(all.end(), samples.begin(), samples.end());
        return true;
    });
    return all;
}

std::string TSynthesiser::Phonemes(std::string_view utf8) {
    std::string phonemes;
    if (!open_)
        return phonemes;
    std::lock_guard lock(espeak.Mutex);
    const std::string text = SpokenText(utf8);
    const void* next = text.c_str();
    // One clause at a time, until the text is used up.
    while (next != nullptr) {
        const char* clause = espeak.TextToPhonemes(&next, espeakCHARS_UTF8, 0);
        if (clause == nullptr)
            break;
        if (!phonemes.empty() && *clause != '\0')
            phonemes += ' ';
        phonemes += clause;
    }
    return phonemes;
}
