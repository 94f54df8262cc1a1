// Mandarin speech synthesised by espeak-ng into memory, in the caller's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

// Mono 16-bit samples at this rate.
inline constexpr int kSampleRate = 22050;

// Receives the samples as they are made; returning false ends the synthesis.
using TSampleSink = std::function<bool(std::span<const std::int16_t> samples)>;

// Synthesises a UTF-8 text, handing its samples to `sink`. False when the synthesis was ended
// by the sink or espeak-ng is not usable (then nothing was handed over). espeak-ng is set up on
// first use; calls from several threads take turns.
bool Synthesise(std::string_view utf8, const TSampleSink& sink);

// All samples of a UTF-8 text; none when espeak-ng is not usable.
std::vector<std::int16_t> SynthesiseToMemory(std::string_view utf8);
