// The reference runs: a bare Qt window laid out like Lintuvo's, with the same texts and fonts,
// counting on a plain precise QTimer.
#include "bench/window/BeatRecorder.h"
#include "bench/window/Children.h"
#include "bench/window/Probes.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

// Runs two measurements on one hand-built window, each with its own QApplication and event loop.
// The start-up run prints the time of the first frame, then the peak memory, and quits. The beat
// run lets a QTimer change the number while a TBeatRecorder is told of each tick and paint; the
// recorder stops the timer and quits the application through the two callbacks it is given. In
// both, the probe is installed before the window is shown, so that no paint is missed.
QLabel* AddLabel(QWidget* window, const QString& text, const char* family, int pixels, QRect bounds,
                 const char* background) {
    auto* label = new QLabel(text, window);
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixels);
    font.setBold(true);
    label->setFont(font);
    label->setGeometry(bounds);
    label->setAlignment(Qt::AlignCenter);
    if (background != nullptr)
        label->setStyleSheet(QStringLiteral("background: %1").arg(QLatin1String(background)));
    return label;
}

// Returns the label of the number.
QLabel* BuildWindow(QWidget& window) {
    window.setWindowTitle(QStringLiteral("Dorimbo"));
    window.setFixedSize(792, 550);
    window.setStyleSheet(QStringLiteral("QWidget { background: rgb(218, 218, 255) }"));
    QLabel* number =
        AddLabel(&window, QStringLiteral("100"), "Liberation Sans", 341, {0, 0, 792, 381}, nullptr);
    AddLabel(&window, QStringLiteral("正數"), "AR PL UKai TW", 85, {0, 381, 264, 169},
             "rgb(255, 232, 208)");
    AddLabel(&window, QStringLiteral("暫停"), "AR PL UKai TW", 85, {264, 381, 264, 169},
             "rgb(170, 170, 255)");
    AddLabel(&window, QStringLiteral("倒數"), "AR PL UKai TW", 85, {528, 381, 264, 169},
             "rgb(208, 255, 172)");
    AddLabel(&window, QStringLiteral("起始數："), "AR PL UMing TW", 19, {28, 352, 84, 23}, nullptr);
    AddLabel(&window, QStringLiteral("間隔數："), "AR PL UMing TW", 19, {644, 352, 84, 23},
             nullptr);
    for (int left : {112, 728}) {
        auto* edit = new QLineEdit(QStringLiteral("1"), &window);
        edit->setGeometry(left, 350, 45, 27);
        edit->setMaxLength(3);
    }
    return number;
}

} // namespace

int RunBareStartup(int argc, char** argv) {
    QApplication app(argc, argv);
    TFirstFrameProbe probe([](std::int64_t ns) {
        std::printf("first_frame_ns %lld\n", static_cast<long long>(ns));
        // The peak is a high-water mark, so reading it a second later still covers the start-up
        // itself.
        QTimer::singleShot(1000, [] {
            std::printf("peak_kib %ld\n", PeakResidentKiB());
            QApplication::quit();
        });
    });
    // A filter on the application object sees the events of its widgets before they do, so one
    // probe serves the whole window.
    app.installEventFilter(&probe);
    QWidget window;
    BuildWindow(window);
    window.show();
    return QApplication::exec();
}

int RunBareBeat(int argc, char** argv, int ticks, int pausedSeconds) {
    QApplication app(argc, argv);
    QWidget window;
    // Owned by the window; the pointer holds as long as the window does.
    QLabel* number = BuildWindow(window);
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    // The first timeout comes one full interval after start(), so ticks are due 1.5 s, 3 s, 4.5 s
    // after it.
    timer.setInterval(1500);
    // The callbacks and the lambdas below refer to locals of this function; they stay valid
    // because exec() returns before those locals go.
    TBeatRecorder recorder(
        ticks, pausedSeconds, [&timer] { timer.stop(); }, [] { QApplication::quit(); });
    int n = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // The time is taken before the number changes, so that the tick's lateness leaves out the
        // cost of the update. setText only schedules a repaint, so TickHandled has marked the
        // number as pending by the time the paint arrives.
        recorder.TickArrived();
        number->setText(QString::number(++n));
        recorder.TickHandled();
    });
    TPaintProbe probe(kNumberArea, [&recorder](std::int64_t ns) { recorder.Painted(ns); });
    app.installEventFilter(&probe);
    window.show();
    // Leaves a second for the start-up work to die down before the counting begins.
    QTimer::singleShot(1000, [&] {
        recorder.Starting();
        timer.start();
        recorder.Started();
    });
    return QApplication::exec();
}
