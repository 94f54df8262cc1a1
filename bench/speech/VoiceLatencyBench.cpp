// How soon the voice module's speaker hands the first sample of a text to the audio output,
// measured on an output that plays at real-time pace.
#include "bench/speech/Stats.h"
#include "core/NumberReading.h"
#include "platform/sysutils/Cp950.h"
#include "voice/PacedNullOutput.h"
#include "voice/Speaker.h"

#include <atomic>
#include <string>
#include <thread>

using namespace std::chrono_literals;
using std::chrono::steady_clock;

int main() {
    const std::string texts[] = {
        NumberReading(21), Utf8ToCp950("歡迎使用『Vorkasi』提供的『Seframi』數字教學").value()};
    const char* names[] = {"reading of 21", "welcome sentence"};

    // The time of the first write after each Speak, in steady_clock ticks (0: none yet).
    std::atomic<steady_clock::rep> firstWrite{0};
    auto observer = [&firstWrite](const TOutputEvent& event) {
        steady_clock::rep none = 0;
        if (event.kind == TOutputEvent::TKind::Write)
            firstWrite.compare_exchange_strong(none, event.at.time_since_epoch().count());
    };
    TSpeaker speaker(std::make_unique<TPacedNullOutput>(observer));

    auto latency = [&](const std::string& text) {
        firstWrite = 0;
        const auto start = steady_clock::now();
        speaker.Speak(text);
        while (firstWrite.load() == 0)
            std::this_thread::sleep_for(50us);
        return steady_clock::time_point(steady_clock::duration(firstWrite.load())) - start;
    };

    TTimings first, each[2];
    first.Add(latency(texts[0])); // includes setting espeak-ng up
    speaker.Stop();
    for (int t = 0; t < 2; ++t) {
        for (int i = 0; i < 200; ++i) {
            each[t].Add(latency(texts[t]));
            std::this_thread::sleep_for(20ms);
            speaker.Stop();
            std::this_thread::sleep_for(5ms);
        }
    }

    std::printf("From Speak to the first sample handed to the audio output\n\n");
    TTimings::PrintHeader();
    first.PrintRow("first Speak of the process, reading of 21");
    for (int t = 0; t < 2; ++t)
        each[t].PrintRow((std::string("Speak to first sample, ") + names[t]).c_str());
    return 0;
}
