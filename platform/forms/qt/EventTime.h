// The Qt backend's clock for timers, CLOCK_MONOTONIC in milliseconds, and the time of an input
// event on it. On X11 an event's stamp is the X server's time, which Xorg and Xvfb keep on
// CLOCK_MONOTONIC in milliseconds (modulo 2^32); Wayland compositors stamp theirs the same way.
#pragma once

#include <QInputEvent>

double MonotonicNowMs();

// The event's stamp as a time on MonotonicNowMs's clock, taken to lie less than one wrap of the
// 32-bit stamp before now. A stamp from another clock (a remote display's, a synthesized event's)
// lands anywhere in that wrap: the timer takes it only if it lies within one interval before now.
double EventTimeMs(const QInputEvent& event);
