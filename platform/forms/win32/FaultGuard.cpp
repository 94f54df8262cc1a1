// A frame-based structured exception handler of our own on the thread's handler chain, with a
// recovery point set by __builtin_setjmp: the handler unwinds the frames above it and jumps
// back, as the code that MSVC makes for __except does. Being a frame on the chain, it sees a
// fault only when no handler nearer to it (the module's own, or the system's inside the calls
// it made) has taken it, and only on the thread that runs the guard.
#include "platform/forms/win32/FaultGuard.h"

#include <algorithm>
#include <cstdio>
#include <float.h>

namespace {

struct TGuardFrame {
    EXCEPTION_REGISTRATION_RECORD registration; // first: the chain points at the frame
    void* resume[5];                            // __builtin_setjmp's buffer
    TFault* fault;
};

// gcc 12 takes the fs-relative read inside NtCurrentTeb for an access to an empty array.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
NT_TIB* ThreadBlock() {
    return reinterpret_cast<NT_TIB*>(::NtCurrentTeb());
}
#pragma GCC diagnostic pop

EXCEPTION_DISPOSITION NTAPI OnException(EXCEPTION_RECORD* record, void* establisher, CONTEXT*,
                                        void*) {
    if (record->ExceptionFlags & EXCEPTION_UNWIND)
        return ExceptionContinueSearch;
    if (record->ExceptionCode == EXCEPTION_STACK_OVERFLOW)
        return ExceptionContinueSearch;
    auto* frame = static_cast<TGuardFrame*>(establisher);
    *frame->fault = FaultOf(*record);
    // The frames above this one (the dispatcher's, the module's) see the unwind and leave the
    // chain; this frame is its head again when RtlUnwind returns.
    ::RtlUnwind(establisher, nullptr, record, nullptr);
    __builtin_longjmp(frame->resume, 1);
}

// The x87 registers and flags as the faulting code left them would poison later arithmetic.
void ResetFloatingPoint() {
    unsigned int control = _control87(0, 0);
    _clearfp();
    _fpreset();
    _control87(control, _MCW_EM | _MCW_RC | _MCW_PC | _MCW_IC);
}

std::string ModuleName(const void* address) {
    HMODULE module = nullptr;
    if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                  GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              static_cast<LPCWSTR>(address), &module))
        return {};
    wchar_t path[MAX_PATH] = {};
    DWORD length = ::GetModuleFileNameW(module, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return {};
    const wchar_t* name = path;
    for (const wchar_t* p = path; *p; ++p)
        if (*p == L'\\' || *p == L'/')
            name = p + 1;
    char cp950[2 * MAX_PATH] = {};
    int bytes = ::WideCharToMultiByte(950, 0, name, -1, cp950, sizeof cp950, nullptr, nullptr);
    return bytes > 0 ? std::string(cp950) : std::string();
}

std::string Hex(ULONG_PTR value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(value));
    return text;
}

// The framework's words for each kind of fault; others are "External exception" and the code.
std::string FaultName(DWORD code) {
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
        return "Access violation";
    case EXCEPTION_IN_PAGE_ERROR:
        return "In-page error";
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
        return "Division by zero";
    case EXCEPTION_INT_OVERFLOW:
        return "Integer overflow";
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
        return "Range check error";
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
        return "Floating point division by zero";
    case EXCEPTION_FLT_OVERFLOW:
        return "Floating point overflow";
    case EXCEPTION_FLT_UNDERFLOW:
        return "Floating point underflow";
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_STACK_CHECK:
        return "Invalid floating point operation";
    case EXCEPTION_PRIV_INSTRUCTION:
        return "Privileged instruction";
    case EXCEPTION_ILLEGAL_INSTRUCTION:
        return "Illegal instruction";
    default:
        return "External exception " + Hex(code);
    }
}

} // namespace

TFault FaultOf(const EXCEPTION_RECORD& record) {
    TFault fault;
    fault.code = record.ExceptionCode;
    fault.address = record.ExceptionAddress;
    fault.parameterCount = std::min<DWORD>(record.NumberParameters, EXCEPTION_MAXIMUM_PARAMETERS);
    for (DWORD i = 0; i < fault.parameterCount; ++i)
        fault.parameters[i] = record.ExceptionInformation[i];
    return fault;
}

bool CallCatchingFaults(const std::function<void()>& function, TFault& fault) {
    TGuardFrame frame{};
    frame.fault = &fault;
    frame.registration.Handler = &OnException;
    frame.registration.Next = ThreadBlock()->ExceptionList;
    if (__builtin_setjmp(frame.resume)) {
        ThreadBlock()->ExceptionList = frame.registration.Next;
        ResetFloatingPoint();
        return false;
    }
    ThreadBlock()->ExceptionList = &frame.registration;
    try {
        function();
    } catch (...) {
        ThreadBlock()->ExceptionList = frame.registration.Next;
        throw;
    }
    ThreadBlock()->ExceptionList = frame.registration.Next;
    return true;
}

std::string DescribeFault(const TFault& fault) {
    auto address = reinterpret_cast<ULONG_PTR>(fault.address);
    std::string text = FaultName(fault.code) + " at address " + Hex(address);
    std::string module = ModuleName(fault.address);
    if (!module.empty())
        text += " in module '" + module + "'";
    text += ".";
    if (fault.code == EXCEPTION_ACCESS_VIOLATION && fault.parameterCount >= 2) {
        const char* access = fault.parameters[0] == 1   ? "Write"
                             : fault.parameters[0] == 8 ? "Execution"
                                                        : "Read";
        text += std::string(" ") + access + " of address " + Hex(fault.parameters[1]) + ".";
    }
    return text;
}
