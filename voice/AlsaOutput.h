// Playing through ALSA's default device.
#pragma once

#include "voice/AudioOutput.h"

struct _snd_pcm;

class TAlsaOutput : public TAudioOutput {
public:
    TAlsaOutput() = default;
    TAlsaOutput(const TAlsaOutput&) = delete;
    TAlsaOutput& operator=(const TAlsaOutput&) = delete;
    ~TAlsaOutput() override;

    bool Open(int sampleRate) override;
    void Write(std::span<const std::int16_t> samples) override;
    std::chrono::microseconds Queued() override;
    void Drop() override;

private:
    _snd_pcm* pcm_ = nullptr;
    int sampleRate_ = 0;
};
