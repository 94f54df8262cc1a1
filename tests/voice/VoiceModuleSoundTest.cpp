// The built voice module's own sound path, through ALSA to a device that records to a file:
// what it plays is the reading, in full, as 16-bit mono samples; a device missing at the first
// speak is found on a later one; and a device stuck in a write holds up no unload, while the
// thread stuck there finds its code still in place when the device comes back.
#include "speech/SpeechModule.h"

#include "core/NumberReading.h"
#include "platform/library/posix/DriveC.h"
#include "platform/sysutils/Cp950.h"
#include "tests/fixtures/TempFolder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

std::uintmax_t SizeOf(const std::filesystem::path& file) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    return error ? 0 : size;
}

// This test runs with an ALSA configuration whose default device records to a file.
TEST(VoiceModuleSoundTest, AReadingIsPlayedThroughAlsa) {
    TTempFolder temp;
    const std::filesystem::path recording = temp.Path() / "sound.raw";
    ASSERT_EQ(setenv("LINTUVO_TEST_SOUND_FILE", recording.c_str(), 1), 0);
    SetDriveCFolder(LINTUVO_VOICE_DRIVE_C);
    {
        TSpeechModule module;
        module.Load();
        ASSERT_TRUE(module.IsLoaded());
        module.Speak(NumberReading(21));
        // Until the recording has the reading's start and then stops growing: on a loaded
        // machine the reading may start late or go slowly.
        const auto end = std::chrono::steady_clock::now() + 15s;
        std::uintmax_t size = 0;
        while (std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(500ms);
            const std::uintmax_t now = SizeOf(recording);
            if (now == size && now > 0)
                break;
            size = now;
        }
        module.Unload();
    }
    std::ifstream file(recording, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
    ASSERT_EQ(bytes.size() % 2, 0u);
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), bytes.size());

    const double seconds = static_cast<double>(samples.size()) / 22050;
    EXPECT_GT(seconds, 0.4);
    EXPECT_LT(seconds, 1.5);
    double sum = 0;
    for (std::int16_t sample : samples)
        sum += static_cast<double>(sample) * sample;
    EXPECT_GT(std::sqrt(sum / static_cast<double>(samples.size())) / 32768, 0.02);
}

// The ALSA configuration changes under the running module, from no device to one that records.
TEST(VoiceModuleSoundTest, ADeviceMissingAtFirstIsUsedOnceItIsThere) {
    TTempFolder temp;
    const std::filesystem::path recording = temp.Path() / "sound.raw";
    const std::filesystem::path configuration = temp.Path() / "asound.conf";
    const std::filesystem::path voiceTests = LINTUVO_VOICE_TEST_FOLDER;
    std::filesystem::copy_file(voiceTests / "no-sound.conf", configuration);
    ASSERT_EQ(setenv("ALSA_CONFIG_PATH", configuration.c_str(), 1), 0);
    ASSERT_EQ(setenv("LINTUVO_TEST_SOUND_FILE", recording.c_str(), 1), 0);
    SetDriveCFolder(LINTUVO_VOICE_DRIVE_C);
    TSpeechModule module;
    module.Load();
    ASSERT_TRUE(module.IsLoaded());
    module.Speak(NumberReading(21));
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(SizeOf(recording), 0u);

    // Replaced in one step, so that ALSA never reads half a file.
    const std::filesystem::path next = temp.Path() / "next.conf";
    std::filesystem::copy_file(voiceTests / "file-sound.conf", next);
    std::filesystem::rename(next, configuration);
    // Within a few tries a second apart, the device is opened and the reading recorded.
    const auto end = std::chrono::steady_clock::now() + 15s;
    while (SizeOf(recording) == 0 && std::chrono::steady_clock::now() < end) {
        module.Speak(NumberReading(21));
        std::this_thread::sleep_for(250ms);
    }
    EXPECT_GT(SizeOf(recording), 22050u);
    module.Unload();
}

// ALSA's file device writing into a FIFO that the test reads only when it chooses.
TEST(VoiceModuleSoundTest, AnUnloadWhileTheDeviceIsStuckLeavesTheCodeForItsThread) {
    TTempFolder temp;
    const std::filesystem::path fifo = temp.Path() / "sound.fifo";
    const std::filesystem::path configuration = temp.Path() / "asound.conf";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream(configuration) << "pcm.!default { type file slave.pcm \"discard\" file \""
                                 << fifo.string() << "\" format \"raw\" }\n"
                                 << "pcm.discard { type null }\n";
    ASSERT_EQ(setenv("ALSA_CONFIG_PATH", configuration.c_str(), 1), 0);
    // Opened first, without waiting, so that the device's open finds a reader.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    SetDriveCFolder(LINTUVO_VOICE_DRIVE_C);
    const std::string module = std::string(LINTUVO_VOICE_DRIVE_C) + "/going32/govcapi.dll";
    {
        TSpeechModule speech;
        speech.Load();
        ASSERT_TRUE(speech.IsLoaded());
        speech.Speak(Utf8ToCp950("歡迎使用『Vorkasi』提供的『Seframi』數字教學").value());
        // Nobody reads: the FIFO fills within about a second and a half, and the thread stays
        // inside the device's write.
        std::this_thread::sleep_for(2500ms);
        const auto start = std::chrono::steady_clock::now();
        speech.Unload();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    }
    void* still = dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(still, nullptr) << "unloaded under its thread";
    if (still != nullptr)
        dlclose(still);
    // The device takes samples again: the thread comes out of the write into its own code.
    std::vector<char> buffer(65536);
    const auto end = std::chrono::steady_clock::now() + 3s;
    while (std::chrono::steady_clock::now() < end) {
        if (read(reader, buffer.data(), buffer.size()) <= 0)
            std::this_thread::sleep_for(10ms);
    }
    close(reader);
}

} // namespace
