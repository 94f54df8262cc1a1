// Machine faults (access violations and the other structured exceptions) raised in code that an
// event handler calls, foreign modules' code included, caught as __try/__except would catch them,
// which gcc on i686 does not offer.
#pragma once

#include "platform/Windows.h"

#include <functional>
#include <string>

struct TFault {
    DWORD code = 0;
    const void* address = nullptr; // of the faulting instruction
    DWORD parameterCount = 0;
    ULONG_PTR parameters[EXCEPTION_MAXIMUM_PARAMETERS] = {};
};

// Runs `function`. Returns false when a fault ended it early, with the fault in `fault`; the
// frames between here and the fault are abandoned as __except abandons them (their structured
// exception handlers see the unwind, C++ destructors do not run). C++ exceptions pass through.
// A stack overflow is left to the system: the thread would have no guard page left for the next.
bool CallCatchingFaults(const std::function<void()>& function, TFault& fault);

// The fault that a record of the system's describes.
TFault FaultOf(const EXCEPTION_RECORD& record);

// The fault as the form framework words it, in code page 950, e.g. "Access violation at address
// 6A401234 in module 'govcapi.dll'. Write of address 00000000."
std::string DescribeFault(const TFault& fault);
