// The measured runs, each in a child process of its own; each prints "name value" lines.
#pragma once

#include <QRect>

// Where the digits are drawn, above the small boxes: a paint there shows the number.
inline const QRect kNumberArea(0, 0, 792, 340);

// Start-up of Lintuvo's window to its first frame, then its peak memory a second later.
int RunLintuvoStartup();
// The same for a bare Qt window of the same size, texts and fonts.
int RunBareStartup(int argc, char** argv);
// Counting for `ticks` ticks, then paused for `pausedSeconds`: the beat, the time to paint each
// new number, and CPU and wake-ups in both states.
int RunLintuvoBeat(int ticks, int pausedSeconds);
// The same for the bare window, counting on a plain precise QTimer.
int RunBareBeat(int argc, char** argv, int ticks, int pausedSeconds);
