// The measured runs of Lintuvo's own window, started as the program starts it, in this process.
#include "bench/window/BeatRecorder.h"
#include "bench/window/Children.h"
#include "bench/window/Probes.h"

#include "platform/forms/Application.h"
#include "ui/Form1.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

// Teardown is not measured: the results are out, the process ends here.
int Finish() {
    std::fflush(stdout);
    std::_Exit(0);
}

void CreateWindow() {
    Application.Initialize();
    Application.SetTitle("Lintuvo");
    Application.CreateForm(Form1);
}

} // namespace

int RunLintuvoStartup() {
    // The probe must see the first paint, so it is in place before the window exists.
    Application.Initialize();
    TFirstFrameProbe probe([](std::int64_t ns) {
        std::printf("first_frame_ns %lld\n", static_cast<long long>(ns));
        QTimer::singleShot(1000, [] {
            std::printf("peak_kib %ld\n", PeakResidentKiB());
            Form1->Close();
        });
    });
    qApp->installEventFilter(&probe);
    CreateWindow();
    Application.Run();
    return Finish();
}

int RunLintuvoBeat(int ticks, int pausedSeconds) {
    CreateWindow();
    TBeatRecorder recorder(
        ticks, pausedSeconds, [] { Form1->PanelStop->Click(); }, [] { Form1->Close(); });

    // Time every tick on its way in, before the window's own handler runs.
    TNotifyEvent onTimer = Form1->Timer1->OnTimer;
    Form1->Timer1->OnTimer = [&recorder, onTimer](TObject* sender) {
        recorder.TickArrived();
        onTimer(sender);
        recorder.TickHandled();
    };
    TPaintProbe probe(kNumberArea, [&recorder](std::int64_t ns) { recorder.Painted(ns); });
    qApp->installEventFilter(&probe);

    QTimer::singleShot(1000, [&recorder] {
        recorder.Starting();
        Form1->PanelCount->Click();
        recorder.Started();
    });
    Application.Run();
    return Finish();
}
