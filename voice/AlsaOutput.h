// Playing through ALSA's default device, with ALSA's library brought in by Open; the device is
// used without blocking, so that one that stops taking samples holds nothing up for long.
#pragma once

#include "voice/AudioOutput.h"

#include <memory>

struct _snd_pcm;

class TAlsaOutput : public TAudioOutput {
public:
    TAlsaOutput();
    TAlsaOutput(const TAlsaOutput&) = delete;
    TAlsaOutput& operator=(const TAlsaOutput&) = delete;
    // Closes the device and lets go of ALSA's library (work of the dynamic loader).
    ~TAlsaOutput() override;

    bool Open(int sampleRate) override;
    std::optional<std::size_t> Write(std::span<const std::int16_t> samples) override;
    std::chrono::microseconds Queued() override;
    void Drop() override;
    void Close() override;

private:
    struct TAlsa;

    std::unique_ptr<TAlsa> alsa_;
    _snd_pcm* pcm_ = nullptr;
    int sampleRate_ = 0;
};
