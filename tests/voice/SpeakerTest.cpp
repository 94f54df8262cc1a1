// The speaker thread on a paced silent output: it plays a text through, a stop or a new text
// cuts it off at once, and without an output it stays silent.
#include "voice/Speaker.h"

#include "core/NumberReading.h"
#include "platform/sysutils/Cp950.h"
#include "voice/PacedNullOutput.h"
#include "voice/Synthesiser.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using std::chrono::steady_clock;

namespace {

// What the output was handed, from the speaker's thread.
class TRecord {
public:
    TPacedNullOutput::TObserver Observer() {
        return [this](const TOutputEvent& event) {
            std::lock_guard lock(mutex_);
            events_.push_back(event);
        };
    }
    std::vector<TOutputEvent> Events() {
        std::lock_guard lock(mutex_);
        return events_;
    }
    std::size_t WrittenSamples() {
        std::size_t total = 0;
        for (const TOutputEvent& event : Events())
            total += event.samples;
        return total;
    }
    // Waits until something was written, at most `limit`.
    bool WaitForSound(steady_clock::duration limit) {
        const auto end = steady_clock::now() + limit;
        while (WrittenSamples() == 0 && steady_clock::now() < end)
            std::this_thread::sleep_for(1ms);
        return WrittenSamples() > 0;
    }

private:
    std::mutex mutex_;
    std::vector<TOutputEvent> events_;
};

const std::string kWelcome = Utf8ToCp950("歡迎使用『Vorkasi』提供的『Seframi』數字教學").value();

std::size_t SamplesOf(const std::string& cp950) {
    return SynthesiseToMemory(Cp950ToUtf8(cp950).value()).size();
}

TEST(SpeakerTest, ATextIsPlayedThroughThenTheOutputIsReset) {
    TRecord record;
    {
        TSpeaker speaker(std::make_unique<TPacedNullOutput>(record.Observer()));
        speaker.Speak(NumberReading(21));
        ASSERT_TRUE(record.WaitForSound(1s));
        std::this_thread::sleep_for(1500ms);
    }
    const std::vector<TOutputEvent> events = record.Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(record.WrittenSamples(), SamplesOf(NumberReading(21)));
    EXPECT_EQ(events.back().kind, TOutputEvent::TKind::Drop);
    // Written in small periods at real-time pace: the writes span the reading's length, less
    // the output's short buffer.
    const double span = std::chrono::duration<double>(events.back().at - events.front().at).count();
    const double length = static_cast<double>(record.WrittenSamples()) / kSampleRate;
    EXPECT_GT(span, length - 0.1);
    EXPECT_LT(span, length + 0.2);
    for (const TOutputEvent& event : events)
        EXPECT_LE(event.samples, 256u);
}

TEST(SpeakerTest, AStopDuringSpeechEndsItWithin50Milliseconds) {
    TRecord record;
    TSpeaker speaker(std::make_unique<TPacedNullOutput>(record.Observer()));
    speaker.Speak(kWelcome);
    ASSERT_TRUE(record.WaitForSound(1s));
    std::this_thread::sleep_for(500ms);
    const auto stoppedAt = steady_clock::now();
    speaker.Stop();
    std::this_thread::sleep_for(300ms);

    const std::vector<TOutputEvent> events = record.Events();
    ASSERT_FALSE(events.empty());
    const TOutputEvent& last = events.back();
    EXPECT_EQ(last.kind, TOutputEvent::TKind::Drop);
    EXPECT_LT(last.at - stoppedAt, 50ms);
    EXPECT_LT(record.WrittenSamples(), SamplesOf(kWelcome) / 2);
}

TEST(SpeakerTest, ANewTextCutsOffTheOneBeingRead) {
    TRecord record;
    TSpeaker speaker(std::make_unique<TPacedNullOutput>(record.Observer()));
    speaker.Speak(kWelcome);
    ASSERT_TRUE(record.WaitForSound(1s));
    std::this_thread::sleep_for(300ms);
    const auto secondAt = steady_clock::now();
    speaker.Speak(NumberReading(7));
    std::this_thread::sleep_for(1500ms);

    std::size_t afterDrop = 0;
    bool dropped = false;
    for (const TOutputEvent& event : record.Events()) {
        if (event.at < secondAt)
            continue;
        if (event.kind == TOutputEvent::TKind::Drop && !dropped) {
            dropped = true;
            EXPECT_LT(event.at - secondAt, 50ms);
        } else if (dropped) {
            afterDrop += event.samples;
        }
    }
    EXPECT_TRUE(dropped);
    EXPECT_EQ(afterDrop, SamplesOf(NumberReading(7)));
}

TEST(SpeakerTest, DestroyingItWhileSpeakingEndsTheThreadAtOnce) {
    TRecord record;
    auto speaker =
        std::make_unique<TSpeaker>(std::make_unique<TPacedNullOutput>(record.Observer()));
    speaker->Speak(kWelcome);
    ASSERT_TRUE(record.WaitForSound(1s));
    const auto start = steady_clock::now();
    speaker.reset();
    EXPECT_LT(steady_clock::now() - start, 100ms);
    EXPECT_LT(record.WrittenSamples(), SamplesOf(kWelcome) / 2);
}

TEST(SpeakerTest, WithoutAnOutputItStaysSilent) {
    TRecord record;
    TSpeaker speaker(std::make_unique<TPacedNullOutput>(record.Observer(), false));
    speaker.Speak(kWelcome);
    speaker.Stop();
    speaker.Speak(NumberReading(21));
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(record.Events().empty());
}

TEST(SpeakerTest, TextThatIsNotCodePage950OnlyStops) {
    TRecord record;
    TSpeaker speaker(std::make_unique<TPacedNullOutput>(record.Observer()));
    speaker.Speak(kWelcome);
    ASSERT_TRUE(record.WaitForSound(1s));
    const std::size_t before = record.WrittenSamples();
    speaker.Speak("1\xA4"); // a lead byte alone
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(record.Events().back().kind, TOutputEvent::TKind::Drop);
    EXPECT_LT(record.WrittenSamples() - before, static_cast<std::size_t>(kSampleRate / 10));
}

} // namespace
