// ALSA playback with a short buffer, so that dropping it silences the voice at once.
#include "voice/AlsaOutput.h"

#include <alsa/asoundlib.h>

namespace {

constexpr unsigned kLatencyMicroseconds = 60000;

// A machine without sound has nothing to say about it: the voice just stays silent.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

} // namespace

TAlsaOutput::~TAlsaOutput() {
    if (pcm_ != nullptr) {
        snd_pcm_drop(pcm_);
        snd_pcm_close(pcm_);
    }
}

bool TAlsaOutput::Open(int sampleRate) {
    if (pcm_ != nullptr)
        return true;
    snd_lib_error_set_handler(&Quiet);
    // Opened without blocking, so that a busy device fails at once instead of waiting.
    int result = snd_pcm_open(&pcm_, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (result == 0) {
        result = snd_pcm_nonblock(pcm_, 0);
        if (result == 0)
            result = snd_pcm_set_params(pcm_, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                                        static_cast<unsigned>(sampleRate), 1, kLatencyMicroseconds);
        if (result != 0) {
            snd_pcm_close(pcm_);
            pcm_ = nullptr;
        }
    } else {
        pcm_ = nullptr;
    }
    // The handler lives in this library, which may be unloaded before ALSA is.
    snd_lib_error_set_handler(nullptr);
    sampleRate_ = sampleRate;
    return pcm_ != nullptr;
}

void TAlsaOutput::Write(std::span<const std::int16_t> samples) {
    if (pcm_ == nullptr)
        return;
    while (!samples.empty()) {
        snd_pcm_sframes_t written = snd_pcm_writei(pcm_, samples.data(), samples.size());
        if (written < 0)
            written = snd_pcm_recover(pcm_, static_cast<int>(written), 1);
        if (written < 0)
            return;
        samples = samples.subspan(static_cast<std::size_t>(written));
    }
    // Playing starts with the first period, not once the whole buffer is full.
    if (snd_pcm_state(pcm_) == SND_PCM_STATE_PREPARED)
        snd_pcm_start(pcm_);
}

std::chrono::microseconds TAlsaOutput::Queued() {
    snd_pcm_sframes_t frames = 0;
    if (pcm_ == nullptr || snd_pcm_state(pcm_) != SND_PCM_STATE_RUNNING ||
        snd_pcm_delay(pcm_, &frames) != 0 || frames <= 0)
        return std::chrono::microseconds(0);
    return std::chrono::microseconds(frames * 1000000 / sampleRate_);
}

void TAlsaOutput::Drop() {
    if (pcm_ == nullptr)
        return;
    snd_pcm_drop(pcm_);
    snd_pcm_prepare(pcm_);
}
