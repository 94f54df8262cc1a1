// The built voice module's own sound path, through ALSA to a device that records to a file:
// what it plays is the reading, in full, as 16-bit mono samples.
#include "speech/SpeechModule.h"

#include "core/NumberReading.h"
#include "platform/library/posix/DriveC.h"
#include "tests/fixtures/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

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
        std::this_thread::sleep_for(1500ms);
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

} // namespace
