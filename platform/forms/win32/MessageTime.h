// The clock the Win32 timers keep, the performance counter in milliseconds, and the time of the
// message being handled on it: GetMessageTime, a GetTickCount stamp, read back through the two
// clocks' difference now.
#pragma once

double TimerClockMs();

// When the message last taken from this thread's queue was posted (a click's release, a key's
// character). Meaningful only while that message is being handled.
double MessageTimeMs();
