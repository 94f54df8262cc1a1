// Mandarin speech synthesised by espeak-ng into memory, in the caller's thread. espeak-ng is
// brought into the process by the first Open, not when this code is loaded, and then stays: it
// cannot be set up again once released, and keeps memory its release does not free.
#pragma once

#include "voice/SharedLibrary.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Mono 16-bit samples at this rate.
inline constexpr int kSampleRate = 22050;

// Receives the samples as they are made; returning false ends the synthesis.
using TSampleSink = std::function<bool(std::span<const std::int16_t> samples)>;

class TSynthesiser {
public:
    TSynthesiser() = default;
    TSynthesiser(const TSynthesiser&) = delete;
    TSynthesiser& operator=(const TSynthesiser&) = delete;
    ~TSynthesiser() = default;

    // Loads espeak-ng, sets it up once in the process and chooses its Mandarin voice: work of
    // the dynamic loader. True at once when open already; false when espeak-ng is missing or
    // unusable (a missing library, or room for espeak-ng's own thread at a process's limit of
    // threads, may turn up later, so a later Open tries again).
    bool Open();

    // Synthesises a UTF-8 text, handing its samples to `sink`. False when the synthesis was
    // ended by the sink or the synthesiser is not open (then nothing was handed over).
    // espeak-ng keeps its state in globals: calls from several synthesisers take turns.
    bool Synthesise(std::string_view utf8, const TSampleSink& sink);
    // All samples of a UTF-8 text; none when not open.
    std::vector<std::int16_t> ToMemory(std::string_view utf8);
    // The phonemes espeak-ng would say, as its mnemonics with tone numbers ("j'i51_| p'ai214_|"
    // for yì bǎi); empty when not open.
    std::string Phonemes(std::string_view utf8);

private:
    TSharedLibrary library_;
    bool unusable_ = false;
    bool open_ = false;
};
