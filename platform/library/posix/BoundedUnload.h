// dlclose with a bound on the wait. A library's unload waits for glibc's loader lock, which a
// thread of the library's own may hold for ever (a sound plugin stuck in its constructor inside
// dlopen); its destructors may wait for such a thread as well. The program sees only a
// library's entries, never its threads, so it cannot tell beforehand: it unloads on a helper
// thread, waits a while, and otherwise leaves the library loaded and the unload to go on alone.
// A process with an unload left going must not wait for the loader lock again (exit's
// finalisers, another dlopen or dlclose): it ends with _exit once its own work is done.
#pragma once

#include <chrono>

// Far more than the milliseconds an unload takes, even on a slow, busy machine.
constexpr std::chrono::milliseconds kUnloadLimit{2000};

// dlclose of `handle`, waited for at most `limit`: whether it finished and succeeded.
bool UnloadWithin(void* handle, std::chrono::milliseconds limit = kUnloadLimit);

// Whether an unload was left going: from then on the process ends with _exit.
bool UnloadLeftGoing();
