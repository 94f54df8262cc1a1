// The speaker thread on a paced silent output: it plays a text through, a stop or a new text
// cuts it off at once, without an output it stays silent, it opens the output on its own thread
// (a stop waits for that, a speak never does), and it tries a failed output again, not too often.
#include "voice/Speaker.h"

#include "core/NumberReading.h"
#include "platform/sysutils/Cp950.h"
#include "voice/PacedNullOutput.h"
#include "voice/Synthesiser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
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
    // Waits until `count` drops have come at or after `since`, at most ten seconds.
    bool WaitForDrops(steady_clock::time_point since, int count = 1) {
        const auto end = steady_clock::now() + 10s;
        while (DropsSince(since) < count && steady_clock::now() < end)
            std::this_thread::sleep_for(1ms);
        return DropsSince(since) >= count;
    }

private:
    int DropsSince(steady_clock::time_point since) {
        int drops = 0;
        for (const TOutputEvent& event : Events())
            drops += event.at >= since && event.kind == TOutputEvent::TKind::Drop;
        return drops;
    }

    std::mutex mutex_;
    std::vector<TOutputEvent> events_;
};

// A stop or a new text cuts the reading off within a period of the output, some milliseconds; a
// reading that runs on lasts seconds. A loaded machine may hold the thread off for a good part of
// a second.
constexpr auto kAtOnce = 1s;

const std::string kWelcome = Utf8ToCp950("歡迎使用『Vorkasi』提供的『Seframi』數字教學").value();

std::size_t SamplesOf(const std::string& cp950) {
    TSynthesiser synthesiser;
    EXPECT_TRUE(synthesiser.Open());
    return synthesiser.ToMemory(Cp950ToUtf8(cp950).value()).size();
}

TEST(SpeakerTest, ATextIsPlayedThroughThenTheOutputIsReset) {
    TRecord record;
    {
        TSpeaker speaker(std::make_unique<TPacedNullOutput>(record.Observer()));
        const auto start = steady_clock::now();
        speaker.Speak(NumberReading(21));
        ASSERT_TRUE(record.WaitForDrops(start));
    }
    const std::vector<TOutputEvent> events = record.Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(record.WrittenSamples(), SamplesOf(NumberReading(21)));
    EXPECT_EQ(events.back().kind, TOutputEvent::TKind::Drop);
    // Written in small periods at real-time pace: the writes span the reading's length, less
    // the output's short buffer; never less, and late by no more than a loaded machine delays.
    const double span = std::chrono::duration<double>(events.back().at - events.front().at).count();
    const double length = static_cast<double>(record.WrittenSamples()) / kSampleRate;
    EXPECT_GT(span, length - 0.1);
    EXPECT_LT(span, length + 1.0);
    for (const TOutputEvent& event : events)
        EXPECT_LE(event.samples, 256u);
}

TEST(SpeakerTest, AStopDuringSpeechEndsItAtOnce) {
    TRecord record;
    TSpeaker speaker(std::make_unique<TPacedNullOutput>(record.Observer()));
    speaker.Speak(kWelcome);
    ASSERT_TRUE(record.WaitForSound(1s));
    std::this_thread::sleep_for(500ms);
    const auto stoppedAt = steady_clock::now();
    speaker.Stop();
    ASSERT_TRUE(record.WaitForDrops(stoppedAt));
    std::this_thread::sleep_for(300ms);

    const std::vector<TOutputEvent> events = record.Events();
    ASSERT_FALSE(events.empty());
    const TOutputEvent& last = events.back();
    EXPECT_EQ(last.kind, TOutputEvent::TKind::Drop);
    EXPECT_LT(last.at - stoppedAt, kAtOnce);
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
    // The cut, then the drop after the new reading played through.
    ASSERT_TRUE(record.WaitForDrops(secondAt, 2));

    std::size_t afterDrop = 0;
    bool dropped = false;
    for (const TOutputEvent& event : record.Events()) {
        if (event.at < secondAt)
            continue;
        if (event.kind == TOutputEvent::TKind::Drop && !dropped) {
            dropped = true;
            EXPECT_LT(event.at - secondAt, kAtOnce);
        } else if (dropped) {
            afterDrop += event.samples;
        }
    }
    EXPECT_TRUE(dropped);
    // The whole of the new reading; espeak-ng's length for a text varies by a few samples with
    // what it synthesised before (here a sentence cut off).
    EXPECT_NEAR(static_cast<double>(afterDrop), static_cast<double>(SamplesOf(NumberReading(7))),
                kSampleRate / 100.0);
}

TEST(SpeakerTest, DestroyingItWhileSpeakingEndsTheThreadAtOnce) {
    TRecord record;
    auto speaker =
        std::make_unique<TSpeaker>(std::make_unique<TPacedNullOutput>(record.Observer()));
    speaker->Speak(kWelcome);
    ASSERT_TRUE(record.WaitForSound(1s));
    const auto start = steady_clock::now();
    speaker.reset();
    EXPECT_LT(steady_clock::now() - start, kAtOnce);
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
    const auto spokenAt = steady_clock::now();
    speaker.Speak("1\xA4"); // a lead byte alone
    ASSERT_TRUE(record.WaitForDrops(spokenAt));
    std::this_thread::sleep_for(300ms);
    // Nothing of "1" after the cut.
    const std::vector<TOutputEvent> events = record.Events();
    EXPECT_EQ(events.back().kind, TOutputEvent::TKind::Drop);
    EXPECT_LT(events.back().at - spokenAt, kAtOnce);
}

// An output whose Open stays inside until the test lets it out, like a slow device or a
// library being loaded.
class TSlowToOpenOutput : public TPacedNullOutput {
public:
    using TPacedNullOutput::TPacedNullOutput;
    bool Open(int sampleRate) override {
        std::unique_lock lock(mutex_);
        entered_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
        return TPacedNullOutput::Open(sampleRate);
    }
    bool WaitUntilEntered() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, [this] { return entered_; });
    }
    void Release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool released_ = false;
};

TEST(SpeakerTest, TheOutputIsOpenedOnTheThreadAndAStopWaitsForThat) {
    TRecord record;
    auto owned = std::make_unique<TSlowToOpenOutput>(record.Observer());
    TSlowToOpenOutput& output = *owned;
    TSpeaker speaker(std::move(owned));
    speaker.Speak(kWelcome); // returns though the output is not open
    ASSERT_TRUE(output.WaitUntilEntered());
    speaker.Speak(NumberReading(21)); // so does the next one

    std::atomic<bool> stopped{false};
    auto stop = std::async(std::launch::async, [&] {
        speaker.Stop();
        stopped = true;
    });
    EXPECT_EQ(stop.wait_for(200ms), std::future_status::timeout);
    EXPECT_FALSE(stopped.load());
    output.Release();
    EXPECT_EQ(stop.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(stopped.load());
    // The texts were handed over before the output opened, and both were stopped since.
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(record.Events().empty());
    speaker.Speak(NumberReading(7));
    EXPECT_TRUE(record.WaitForSound(10s));
}

// An output that fails to open until it is told to work, and counts the attempts.
class TFlakyOutput : public TPacedNullOutput {
public:
    using TPacedNullOutput::TPacedNullOutput;
    bool Open(int sampleRate) override {
        ++opens;
        return works.load() && TPacedNullOutput::Open(sampleRate);
    }
    std::atomic<int> opens{0};
    std::atomic<bool> works{false};
};

// The speaker's clock, moved by hand; each time the speaker reads it, it is deciding whether to
// try starting up, and it has finished with every text handed over before.
class TManualClock {
public:
    TSpeaker::TClock Clock() {
        return [this] {
            ++reads_;
            return steady_clock::time_point(steady_clock::duration(now_.load()));
        };
    }
    void Set(steady_clock::duration sinceStart) { now_ = (start_ + sinceStart).count(); }
    bool WaitForReads(int reads) {
        const auto end = steady_clock::now() + 10s;
        while (reads_.load() < reads && steady_clock::now() < end)
            std::this_thread::sleep_for(1ms);
        return reads_.load() >= reads;
    }

private:
    steady_clock::duration start_ = 1000h;
    std::atomic<steady_clock::rep> now_{start_.count()};
    std::atomic<int> reads_{0};
};

TEST(SpeakerTest, AFailedOutputIsTriedAgainOnALaterSpeakAtMostOnceASecond) {
    TRecord record;
    TManualClock clock;
    auto owned = std::make_unique<TFlakyOutput>(record.Observer());
    TFlakyOutput& output = *owned;
    TSpeaker speaker(std::move(owned), clock.Clock());

    const struct {
        steady_clock::duration at;
        bool works;
    } speaks[] = {{0ms, false}, {500ms, false}, {999ms, true}, {999ms, true}};
    int reads = 0;
    for (const auto& speak : speaks) {
        clock.Set(speak.at);
        output.works = speak.works;
        speaker.Speak(NumberReading(21));
        ASSERT_TRUE(clock.WaitForReads(++reads));
    }
    // All but the last are done with: one attempt only, the first, and silence, though the
    // output has worked since the third.
    EXPECT_EQ(output.opens.load(), 1);
    EXPECT_TRUE(record.Events().empty());
    // A second after the first attempt, the next speak tries again and is heard.
    clock.Set(1000ms);
    speaker.Speak(NumberReading(21));
    EXPECT_TRUE(record.WaitForSound(10s));
    EXPECT_EQ(output.opens.load(), 2);
    // Once open, the output stays open.
    speaker.Speak(NumberReading(7));
    std::this_thread::sleep_for(300ms);
    speaker.Stop();
    EXPECT_EQ(output.opens.load(), 2);
}

} // namespace
