// A long run of the real window in process: 100,000 ticks through the timer's own entry, with
// direction changes, pauses and Enters mixed in from a fixed seed, against the logging fixture
// module. Every number shown and every text spoken must be what the counter model predicts, and
// memory must not grow. LINTUVO_SOAK_TICKS sets another number of ticks (the valgrind run's).
#include "platform/forms/Application.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/fixtures/VoiceLog.h"
#include "tests/reliability/ResidentMemory.h"
#include "tests/reliability/SoakScript.h"
#include "ui/Form1.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kSeed = 20261222;
constexpr long kDefaultTicks = 100'000;
constexpr long kBaselineTicks = 1'000;
constexpr std::uint64_t kMaxGrowth = 1 << 20;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true; // freed memory sits in quarantine: LeakSanitizer checks instead
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

long TicksToRun() {
    const char* ticks = std::getenv("LINTUVO_SOAK_TICKS");
    return ticks ? std::atol(ticks) : kDefaultTicks;
}

std::string Describe(const TSoakStep& step, long index) {
    return "step " + std::to_string(index) + " (op " + std::to_string(static_cast<int>(step.Op)) +
           ", text \"" + step.Text + "\")";
}

// Runs the script's steps on the window until `ticks` ticks were made; returns resident memory
// after the baseline ticks. Stops at the first wrong number or box text.
std::uint64_t Drive(TForm1& form, long ticks) {
    TSoakScript script(kSeed);
    std::uint64_t baseline = 0;
    long made = 0;
    for (long index = 0; made < ticks; ++index) {
        const TSoakStep step = script.Next();
        char enter = 13;
        switch (step.Op) {
        case TSoakOp::Tick:
        case TSoakOp::StrayTick: {
            const std::string before = form.LabelNumber->Caption();
            form.Timer1->Fire();
            if (step.Op == TSoakOp::StrayTick) {
                EXPECT_EQ(form.LabelNumber->Caption(), before) << Describe(step, index);
                break;
            }
            ++made;
            if (form.LabelNumber->Caption() != std::to_string(step.Shown)) {
                ADD_FAILURE() << Describe(step, index) << ", tick " << made << ": shows "
                              << form.LabelNumber->Caption() << ", expected " << step.Shown;
                return baseline;
            }
            if (made == kBaselineTicks)
                baseline = ResidentBytes();
            break;
        }
        case TSoakOp::ClickCount:
            form.PanelCount->Click();
            break;
        case TSoakOp::ClickCCount:
            form.PanelCCount->Click();
            break;
        case TSoakOp::ClickStop:
            form.PanelStop->Click();
            // Paused, no tick can come: let the window paint and handle what piled up.
            Application.ProcessMessages();
            break;
        case TSoakOp::TypeStart:
            form.EditStartNumber->SetText(step.Text);
            break;
        case TSoakOp::TypeStep:
            form.EditStep->SetText(step.Text);
            break;
        case TSoakOp::EnterStart:
            form.EditStartNumber->KeyPress(enter);
            if (form.EditStartNumber->Text() != step.BoxAfter) {
                ADD_FAILURE() << Describe(step, index) << ": start box holds "
                              << form.EditStartNumber->Text() << ", expected " << step.BoxAfter;
                return baseline;
            }
            break;
        case TSoakOp::EnterStep:
            form.EditStep->KeyPress(enter);
            if (form.EditStep->Text() != step.BoxAfter) {
                ADD_FAILURE() << Describe(step, index) << ": step box holds "
                              << form.EditStep->Text() << ", expected " << step.BoxAfter;
                return baseline;
            }
            break;
        }
        if (form.Timer1->Running() != script.Running()) {
            ADD_FAILURE() << Describe(step, index)
                          << ": the timer runs: " << form.Timer1->Running();
            return baseline;
        }
    }
    return baseline;
}

TEST(SoakTest, EveryTickShowsAndSaysWhatTheRulesGiveAndMemoryStaysFlat) {
    const long ticks = TicksToRun();
    ASSERT_GE(ticks, kBaselineTicks);

    TTempFolder scratch;
    UseDriveC(scratch.Path() / "c"); // no installed module may be taken instead of the fixture
    const fs::path run = scratch.Path() / "run";
    fs::create_directories(run);
    fs::copy_file(LINTUVO_LOGGING_VOICE_MODULE, run / "govcapi.dll");
    const fs::path log = VoiceLogOf(run / "govcapi.dll");
    TCurrentDirectory current(run);

    Application.Initialize();
    Application.CreateForm(Form1);
    TForm1& form = *Form1;
    ASSERT_TRUE(form.Speech.IsLoaded());
    form.Show();
    Application.ProcessMessages();

    const std::uint64_t baseline = Drive(form, ticks);
    const std::uint64_t after = ResidentBytes();
    std::printf("resident memory after %ld ticks: %llu KiB; after %ld ticks: %llu KiB\n",
                kBaselineTicks, static_cast<unsigned long long>(baseline / 1024), ticks,
                static_cast<unsigned long long>(after / 1024));
    if (!kSanitized) {
        EXPECT_LE(after, baseline + kMaxGrowth)
            << "memory grew by " << (after - baseline) / 1024 << " KiB";
    }

    form.Close();
    form.Free();
    ASSERT_FALSE(HasFailure());

    // The voice heard every number the model gives, each after a stop, and nothing else.
    const std::vector<TVoiceLogEntry> heard = ReadVoiceLog(log);
    std::vector<TVoiceLogEntry> expected{
        {"load", {}}, StopSpeechEntry(), SpeechTextEntry(kWelcome)};
    TSoakScript script(kSeed);
    for (long made = 0; made < ticks;) {
        const TSoakStep step = script.Next();
        if (step.Op != TSoakOp::Tick)
            continue;
        ++made;
        expected.push_back(StopSpeechEntry());
        expected.push_back(SpeechTextEntry(ModelReading(step.Shown)));
    }
    // Closing stops the speech, releasing stops it once more, then the library goes.
    expected.push_back(StopSpeechEntry());
    expected.push_back(StopSpeechEntry());
    expected.push_back({"unload", {}});

    ASSERT_EQ(heard.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(heard[i], expected[i]) << "log entry " << i;
    std::printf("%ld ticks, %zu voice calls, all as the model predicts\n", ticks, heard.size() - 2);
}

} // namespace
