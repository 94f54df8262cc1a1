// The speaker thread on a paced silent output: it plays a text through, a stop or a new text
// cuts it off at once, without an output it stays silent, it opens and feeds the output on its
// own thread (neither a speak, a stop nor the destructor waits for an output stuck there), and
// it tries a failed or stalled output again, not too often.
#include "voice/Speaker.h"

#include "core/NumberReading.h"
#include "platform/sysutils/Cp950.h"
#include "voice/PacedNullOutput.h"
#include "voice/Synthesiser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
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

// The speaker's period: what a stuck Write was handed.
constexpr std::size_t kPeriodSamplesForTest = 256;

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

// Where an output stays inside until the test lets it out, like a device that stopped or a
// library being loaded; shared, so that the test can still see it once the output is gone.
struct TGate {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
    bool destroyed = false;

    void Pass() {
        std::unique_lock lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [this] { return released; });
    }
    template <class TPredicate> bool WaitFor(TPredicate predicate) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 10s, predicate);
    }
    void Release() {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
};

enum class TStuckIn { Open, Write };

class TStuckOutput : public TPacedNullOutput {
public:
    TStuckOutput(TStuckIn where, std::shared_ptr<TGate> gate, TObserver observer)
        : TPacedNullOutput(std::move(observer)), where_(where), gate_(std::move(gate)) {}
    ~TStuckOutput() override {
        std::lock_guard lock(gate_->mutex);
        gate_->destroyed = true;
        gate_->changed.notify_all();
    }
    bool Open(int sampleRate) override {
        if (where_ == TStuckIn::Open)
            gate_->Pass();
        return TPacedNullOutput::Open(sampleRate);
    }
    std::optional<std::size_t> Write(std::span<const std::int16_t> samples) override {
        if (where_ == TStuckIn::Write)
            gate_->Pass();
        return TPacedNullOutput::Write(samples);
    }

private:
    TStuckIn where_;
    std::shared_ptr<TGate> gate_;
};

template <class TAction> steady_clock::duration TimeOf(TAction action) {
    const auto start = steady_clock::now();
    action();
    return steady_clock::now() - start;
}

class SpeakerStuckTest : public testing::TestWithParam<TStuckIn> {};

INSTANTIATE_TEST_SUITE_P(Where, SpeakerStuckTest, testing::Values(TStuckIn::Open, TStuckIn::Write));

// Bounds that tell returning at once from waiting for the output, which here never comes back
// until the test lets it.
TEST_P(SpeakerStuckTest, NothingWaitsForAnOutputThatNeverComesBack) {
    TRecord record;
    auto gate = std::make_shared<TGate>();
    auto speaker = std::make_unique<TSpeaker>(
        std::make_unique<TStuckOutput>(GetParam(), gate, record.Observer()));
    speaker->Speak(kWelcome);
    ASSERT_TRUE(gate->WaitFor([&] { return gate->entered; }));
    for (int n = 0; n < 5; ++n) {
        EXPECT_LT(TimeOf([&] { speaker->Stop(); }), 1s) << n;
        EXPECT_LT(TimeOf([&] { speaker->Speak(NumberReading(n)); }), 1s) << n;
    }
    // The thread is left behind with the output it is stuck in, which outlives the speaker.
    EXPECT_LT(TimeOf([&] { speaker.reset(); }), TSpeaker::kEndWait + 2s);
    {
        std::lock_guard lock(gate->mutex);
        EXPECT_FALSE(gate->destroyed);
    }
    // Let out, it ends, reads nothing more, and lets go of the output.
    gate->Release();
    EXPECT_TRUE(gate->WaitFor([&] { return gate->destroyed; }));
    EXPECT_LE(record.WrittenSamples(), kPeriodSamplesForTest);
}

TEST(SpeakerTest, AnOutputOpenedOnTheThreadHoldsUpNeitherSpeakNorStop) {
    TRecord record;
    auto gate = std::make_shared<TGate>();
    TSpeaker speaker(std::make_unique<TStuckOutput>(TStuckIn::Open, gate, record.Observer()));
    speaker.Speak(kWelcome); // returns though the output is not open
    ASSERT_TRUE(gate->WaitFor([&] { return gate->entered; }));
    EXPECT_LT(TimeOf([&] { speaker.Speak(NumberReading(21)); }), 1s);
    EXPECT_LT(TimeOf([&] { speaker.Stop(); }), 1s);
    gate->Release();
    // The texts were handed over before the output opened, and both were stopped since.
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(record.Events().empty());
    speaker.Speak(NumberReading(7));
    EXPECT_TRUE(record.WaitForSound(10s));
}

// An output that takes samples until told to stall, then takes none; counts opens and closes.
class TStallingOutput : public TPacedNullOutput {
public:
    using TPacedNullOutput::TPacedNullOutput;
    bool Open(int sampleRate) override {
        ++opens;
        return TPacedNullOutput::Open(sampleRate);
    }
    std::optional<std::size_t> Write(std::span<const std::int16_t> samples) override {
        if (!stalled.load())
            return TPacedNullOutput::Write(samples);
        if (!stalledSince)
            stalledSince = steady_clock::now();
        // A device that has no room: a short wait, then nothing taken.
        std::this_thread::sleep_for(5ms);
        return 0;
    }
    void Close() override {
        closedAfter = steady_clock::now() - stalledSince.value_or(steady_clock::now());
        ++closes;
    }
    std::atomic<int> opens{0};
    std::atomic<int> closes{0};
    std::atomic<bool> stalled{false};
    std::optional<steady_clock::time_point> stalledSince;
    steady_clock::duration closedAfter{};
};

TEST(SpeakerTest, AStalledOutputIsLetGoAndOpenedAgainLikeAFailedOne) {
    TRecord record;
    auto owned = std::make_unique<TStallingOutput>(record.Observer());
    TStallingOutput& output = *owned;
    TSpeaker speaker(std::move(owned));
    output.stalled = true;
    speaker.Speak(kWelcome);
    const auto end = steady_clock::now() + 10s;
    while (output.closes.load() == 0 && steady_clock::now() < end)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(output.closes.load(), 1);
    EXPECT_GE(output.closedAfter, TSpeaker::kStallLimit);
    EXPECT_EQ(output.opens.load(), 1);

    // Like a failed start-up: not tried again within kRetryInterval, then tried and heard.
    output.stalled = false;
    speaker.Speak(NumberReading(21));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(output.opens.load(), 1);
    std::this_thread::sleep_for(TSpeaker::kRetryInterval);
    speaker.Speak(NumberReading(21));
    EXPECT_TRUE(record.WaitForSound(10s));
    EXPECT_EQ(output.opens.load(), 2);
}

// The hold is taken before each text goes over and let go of only by a stop that finds the
// thread idle.
TEST(SpeakerTest, TheCodeIsHeldFromASpeakUntilAStopFindsTheThreadIdle) {
    TRecord record;
    std::mutex mutex;
    std::vector<bool> holds;
    TSpeaker speaker(std::make_unique<TPacedNullOutput>(record.Observer()),
                     &std::chrono::steady_clock::now, [&](bool held) {
                         std::lock_guard lock(mutex);
                         holds.push_back(held);
                     });
    const auto held = [&] {
        std::lock_guard lock(mutex);
        return holds;
    };
    speaker.Stop();
    EXPECT_EQ(held(), std::vector<bool>({false}));
    speaker.Speak(kWelcome);
    EXPECT_EQ(held(), std::vector<bool>({false, true}));
    ASSERT_TRUE(record.WaitForSound(1s));
    speaker.Stop(); // mid-sentence: still held
    EXPECT_EQ(held(), std::vector<bool>({false, true}));
    std::this_thread::sleep_for(500ms);
    speaker.Stop();
    EXPECT_EQ(held(), std::vector<bool>({false, true, false}));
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
