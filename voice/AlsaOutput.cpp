// ALSA playback with a short buffer, so that dropping it silences the voice at once. ALSA's
// functions are looked up in its library at run time.
#include "voice/AlsaOutput.h"

#include "voice/SharedLibrary.h"

#include <alsa/asoundlib.h>

#include <cerrno>
#include <utility>

namespace {

constexpr char kLibrary[] = "libasound.so.2";
constexpr unsigned kLatencyMicroseconds = 60000;
// About a period: how long one Write waits for room.
constexpr int kWaitMilliseconds = 20;

// A machine without sound has nothing to say about it: the voice just stays silent.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

} // namespace

struct TAlsaOutput::TAlsa {
    TSharedLibrary Library;
    // ALSA's global configuration is freed at the end only when nobody else in the process
    // was using ALSA before it was brought in here.
    bool OwnsConfiguration = false;
    bool Usable = false;

    decltype(&snd_lib_error_set_handler) ErrorSetHandler = nullptr;
    decltype(&snd_pcm_open) Open = nullptr;
    decltype(&snd_pcm_wait) Wait = nullptr;
    decltype(&snd_pcm_set_params) SetParams = nullptr;
    decltype(&snd_pcm_close) Close = nullptr;
    decltype(&snd_pcm_writei) Writei = nullptr;
    decltype(&snd_pcm_recover) Recover = nullptr;
    decltype(&snd_pcm_state) State = nullptr;
    decltype(&snd_pcm_start) Start = nullptr;
    decltype(&snd_pcm_delay) Delay = nullptr;
    decltype(&snd_pcm_drop) Drop = nullptr;
    decltype(&snd_pcm_prepare) Prepare = nullptr;
    decltype(&snd_config_update_free_global) FreeConfiguration = nullptr;

    bool Load() {
        if (Usable)
            return true;
        if (!Library.IsOpen())
            OwnsConfiguration = !TSharedLibrary::IsInProcess(kLibrary);
        if (!Library.Open(kLibrary))
            return false;
        Usable =
            Library.Resolve(ErrorSetHandler, "snd_lib_error_set_handler") &&
            Library.Resolve(Open, "snd_pcm_open") && Library.Resolve(Wait, "snd_pcm_wait") &&
            Library.Resolve(SetParams, "snd_pcm_set_params") &&
            Library.Resolve(Close, "snd_pcm_close") && Library.Resolve(Writei, "snd_pcm_writei") &&
            Library.Resolve(Recover, "snd_pcm_recover") &&
            Library.Resolve(State, "snd_pcm_state") && Library.Resolve(Start, "snd_pcm_start") &&
            Library.Resolve(Delay, "snd_pcm_delay") && Library.Resolve(Drop, "snd_pcm_drop") &&
            Library.Resolve(Prepare, "snd_pcm_prepare") &&
            Library.Resolve(FreeConfiguration, "snd_config_update_free_global");
        return Usable;
    }
};

TAlsaOutput::TAlsaOutput() : alsa_(std::make_unique<TAlsa>()) {}

TAlsaOutput::~TAlsaOutput() {
    Close();
    if (alsa_->Usable && alsa_->OwnsConfiguration)
        alsa_->FreeConfiguration();
}

bool TAlsaOutput::Open(int sampleRate) {
    if (pcm_ != nullptr)
        return true;
    if (!alsa_->Load())
        return false;
    TAlsa& alsa = *alsa_;
    alsa.ErrorSetHandler(&Quiet);
    // Opened and kept without blocking, so that a busy device fails at once instead of waiting,
    // and a full one makes Write wait only as long as it says.
    int result = alsa.Open(&pcm_, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (result == 0) {
        result = alsa.SetParams(pcm_, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                                static_cast<unsigned>(sampleRate), 1, kLatencyMicroseconds);
        if (result != 0) {
            alsa.Close(pcm_);
            pcm_ = nullptr;
        }
    } else {
        pcm_ = nullptr;
    }
    // The handler lives in this library, which may be unloaded before ALSA is.
    alsa.ErrorSetHandler(nullptr);
    sampleRate_ = sampleRate;
    return pcm_ != nullptr;
}

std::optional<std::size_t> TAlsaOutput::Write(std::span<const std::int16_t> samples) {
    if (pcm_ == nullptr)
        return std::nullopt;
    TAlsa& alsa = *alsa_;
    snd_pcm_sframes_t written = alsa.Writei(pcm_, samples.data(), samples.size());
    if (written == -EAGAIN) {
        // Full: one bounded wait for room, so that a device that stopped playing is noticed.
        const int ready = alsa.Wait(pcm_, kWaitMilliseconds);
        if (ready == 0)
            return 0;
        written = ready < 0 ? ready : alsa.Writei(pcm_, samples.data(), samples.size());
        if (written == -EAGAIN)
            return 0;
    }
    if (written < 0)
        // An underrun or a suspend: ready for the next Write, or failed for good.
        return alsa.Recover(pcm_, static_cast<int>(written), 1) < 0 ? std::nullopt
                                                                    : std::optional<std::size_t>(0);
    // Playing starts with the first period, not once the whole buffer is full.
    if (written > 0 && alsa.State(pcm_) == SND_PCM_STATE_PREPARED)
        alsa.Start(pcm_);
    return static_cast<std::size_t>(written);
}

std::chrono::microseconds TAlsaOutput::Queued() {
    snd_pcm_sframes_t frames = 0;
    if (pcm_ == nullptr || alsa_->State(pcm_) != SND_PCM_STATE_RUNNING ||
        alsa_->Delay(pcm_, &frames) != 0 || frames <= 0)
        return std::chrono::microseconds(0);
    return std::chrono::microseconds(frames * 1000000 / sampleRate_);
}

void TAlsaOutput::Drop() {
    if (pcm_ == nullptr)
        return;
    alsa_->Drop(pcm_);
    alsa_->Prepare(pcm_);
}

void TAlsaOutput::Close() {
    if (pcm_ == nullptr)
        return;
    alsa_->Drop(pcm_);
    alsa_->Close(std::exchange(pcm_, nullptr));
}
