// espeak-ng's Mandarin voice in memory: the readings and the welcome sentence are real speech of
// a plausible length, a reading fits within one count, and the readings carry the tones a child
// hears.
#include "voice/Synthesiser.h"

#include "core/NumberReading.h"
#include "platform/sysutils/Cp950.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

double Seconds(const std::vector<std::int16_t>& samples) {
    return static_cast<double>(samples.size()) / kSampleRate;
}

// Root mean square level, full scale 1.
double Level(const std::vector<std::int16_t>& samples) {
    double sum = 0;
    for (std::int16_t sample : samples)
        sum += static_cast<double>(sample) * sample;
    return samples.empty() ? 0 : std::sqrt(sum / samples.size()) / 32768;
}

class SynthesiserTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(synthesiser.Open()); }

    std::vector<std::int16_t> SynthesiseCp950(const std::string& cp950) {
        return synthesiser.ToMemory(Cp950ToUtf8(cp950).value());
    }

    TSynthesiser synthesiser;
};

TEST_F(SynthesiserTest, ReadingsAndTheWelcomeAreSpeechOfPlausibleLength) {
    const std::string welcome = Utf8ToCp950("歡迎使用『Vorkasi』提供的『Seframi』數字教學").value();
    const struct {
        std::string cp950;
        double shortest;
        double longest;
    } rows[] = {
        {"2\xA4\x51"
         "1",
         0.4, 1.5},          // 2十1: three syllables
        {welcome, 2.0, 8.0}, // fifteen characters and two foreign names
    };
    for (const auto& row : rows) {
        const std::vector<std::int16_t> samples = SynthesiseCp950(row.cp950);
        EXPECT_GE(Seconds(samples), row.shortest) << row.cp950;
        EXPECT_LE(Seconds(samples), row.longest) << row.cp950;
        EXPECT_GT(Level(samples), 0.02) << row.cp950;
        const auto loudest = std::max_element(samples.begin(), samples.end(), [](auto a, auto b) {
            return std::abs(a) < std::abs(b);
        });
        ASSERT_NE(loudest, samples.end());
        EXPECT_GT(std::abs(*loudest), 4000) << row.cp950;
    }
}

TEST_F(SynthesiserTest, EveryReadingIsSpokenWithinOneCount) {
    for (int n = 0; n <= 100; ++n) {
        const std::vector<std::int16_t> samples = SynthesiseCp950(NumberReading(n));
        EXPECT_GT(Seconds(samples), 0.2) << n;
        EXPECT_LT(Seconds(samples), 1.5) << n;
    }
}

TEST_F(SynthesiserTest, TheCharactersAreReadNotSkipped) {
    // 十 and 百 add a syllable each to the digit they follow.
    const double one = Seconds(SynthesiseCp950("1"));
    EXPECT_GT(Seconds(SynthesiseCp950(NumberReading(100))), one + 0.1);
    EXPECT_GT(Seconds(SynthesiseCp950("1" + std::string(kTen))), one + 0.1);
}

TEST_F(SynthesiserTest, TheSinkCanEndTheSynthesis) {
    int pieces = 0;
    EXPECT_FALSE(
        synthesiser.Synthesise("歡迎使用數字教學", [&pieces](std::span<const std::int16_t>) {
            ++pieces;
            return false;
        }));
    EXPECT_EQ(pieces, 1);
    EXPECT_TRUE(synthesiser.Synthesise("1", [](std::span<const std::int16_t>) { return true; }));
}

// By espeak-ng's phoneme mnemonics, whose numbers are the tones' pitch contours: 55 first tone,
// 35 second, 214 third, 51 fourth.
TEST_F(SynthesiserTest, OneHundredIsSaidYiBaiWithTheFourthTone) {
    const struct {
        int n;
        const char* phonemes;
    } rows[] = {
        {100, "j'i51_| p'ai214_|"},        // yì bǎi
        {1, "j'i55_|"},                    // yī
        {11, "s.'i.35_| j'i55_|"},         // shí yī
        {21, "'@r51_| s.'i.35_| j'i55_|"}, // èr shí yī
        {10, "s.'i.35_|"},                 // shí
        {0, "l'i35N_|"},                   // líng
    };
    for (const auto& row : rows) {
        const std::string utf8 = Cp950ToUtf8(NumberReading(row.n)).value();
        EXPECT_EQ(synthesiser.Phonemes(utf8), row.phonemes) << row.n;
    }
}

TEST_F(SynthesiserTest, OnlyOneHundredChangesTheToneOfOne) {
    for (int n = 0; n <= 100; ++n) {
        const std::string phonemes = synthesiser.Phonemes(Cp950ToUtf8(NumberReading(n)).value());
        ASSERT_FALSE(phonemes.empty()) << n;
        EXPECT_EQ(phonemes.find("j'i51") != std::string::npos, n == 100) << n << ": " << phonemes;
        // The digit 1 elsewhere keeps its first tone.
        const bool hasOne = n == 1 || (n > 10 && n < 100 && n % 10 == 1);
        EXPECT_EQ(phonemes.find("j'i55") != std::string::npos, hasOne) << n << ": " << phonemes;
    }
}

} // namespace
