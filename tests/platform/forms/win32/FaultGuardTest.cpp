// Faults raised in foreign code under the Win32 backend's guard: a real fixture module that
// writes through a null pointer, loaded for real and called in process under wine.
#include "platform/forms/win32/FaultGuard.h"
#include "platform/forms/Application.h"
#include "platform/forms/Timer.h"

#include "platform/Windows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using SpeakEntry = void(WINAPI*)(const char*);

// Raises real access violations and software exceptions under the guard, then checks what it
// catches, how it words the fault and what state the thread is left in. FaultingModule loads the
// fixture DLL and finds its speak entry, and the fixtures built on it stop a test before its body
// if that failed. The first tests call CallCatchingFaults directly, the table feeds DescribeFault
// hand-made TFault values, and the last group goes through Application, with OnException
// collecting the messages. Application is one global object, so whatever sets OnException has to
// clear it again.
struct FaultingModule {
    HMODULE module = ::LoadLibraryW(L"" LINTUVO_FAULTING_VOICE_MODULE_W);
    // Relies on module being declared above, since members are initialised in declaration order.
    // The step through void* avoids a direct cast between unlike function pointer types, which gcc
    // warns about.
    SpeakEntry speak = module ? reinterpret_cast<SpeakEntry>(reinterpret_cast<void*>(
                                    ::GetProcAddress(module, "GOIME_speechText")))
                              : nullptr;
    ~FaultingModule() {
        if (module)
            ::FreeLibrary(module);
    }
};

// The head of the thread's structured exception handler chain (gcc 12 mistakes the fs-relative
// read inside NtCurrentTeb for an access to an empty array).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
void* HandlerChain() {
    // The TEB begins with an NT_TIB, so the cast is enough to reach the newest handler record. A
    // guard that left its own record linked would show up here as a changed head.
    return reinterpret_cast<NT_TIB*>(::NtCurrentTeb())->ExceptionList;
}
#pragma GCC diagnostic pop

struct FaultGuardTest : ::testing::Test {
    FaultingModule voice;
    // A fatal failure in SetUp makes gtest skip the test body, so the bodies can call voice.speak
    // without a null check.
    void SetUp() override { ASSERT_NE(voice.speak, nullptr) << "fixture module not loaded"; }
};

TEST_F(FaultGuardTest, AnAccessViolationInTheModuleIsCaughtAndNamed) {
    // Taken before the guard is entered. The same value afterwards shows that the guard's record
    // is unlinked even when it is left by a jump out of the fault.
    void* chain = HandlerChain();
    TFault fault;
    EXPECT_FALSE(CallCatchingFaults([&] { voice.speak("1"); }, fault));
    EXPECT_EQ(HandlerChain(), chain);
    EXPECT_EQ(fault.code, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
    HMODULE faulted = nullptr;
    // With the FROM_ADDRESS flag the name argument is read as an address, hence the cast.
    // UNCHANGED_REFCOUNT means that no FreeLibrary is owed for the handle.
    ASSERT_TRUE(::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                         GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                     static_cast<LPCWSTR>(fault.address), &faulted));
    EXPECT_EQ(faulted, voice.module);
    std::string text = DescribeFault(fault);
    // The load address can vary, so the pattern takes any eight hex digits; the search further
    // down then checks that they are those of fault.address.
    EXPECT_TRUE(std::regex_match(text, std::regex("Access violation at address [0-9A-F]{8} in "
                                                  "module 'govcapi\\.dll'\\. Write of address "
                                                  "00000000\\.")))
        << text;
    char address[16];
    std::snprintf(address, sizeof address, "%08lX",
                  static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(fault.address)));
    EXPECT_NE(text.find(address), std::string::npos) << text;
}

TEST_F(FaultGuardTest, TheModuleAndTheGuardWorkOnAfterAFault) {
    TFault fault;
    // Faulting and clean calls alternate, so each later round also shows that the jump before it
    // left both the module and the guard usable.
    for (int round = 0; round < 3; ++round) {
        EXPECT_FALSE(CallCatchingFaults([&] { voice.speak("3"); }, fault));
        EXPECT_TRUE(CallCatchingFaults([&] { voice.speak("2"); }, fault));
    }
    // The floating-point unit is usable after the jump back.
    volatile double a = 1.5, b = 4.0;
    // The volatile operands keep the compiler from working out 1.5 * 4.0 beforehand, so the unit
    // really multiplies.
    EXPECT_EQ(a * b, 6.0);
}

TEST_F(FaultGuardTest, TheInnermostGuardTakesTheFault) {
    TFault outer, inner;
    bool innerCaught = false;
    // The outer guard answers true because the inner one has already dealt with the fault: to the
    // outer one, its callable simply ran to the end.
    EXPECT_TRUE(CallCatchingFaults(
        [&] { innerCaught = !CallCatchingFaults([&] { voice.speak("5"); }, inner); }, outer));
    EXPECT_TRUE(innerCaught);
}

TEST_F(FaultGuardTest, CppExceptionsPassThroughAndLeaveTheChainAsItWas) {
    void* chain = HandlerChain();
    TFault fault;
    EXPECT_THROW(CallCatchingFaults([] { throw std::runtime_error("no"); }, fault),
                 std::runtime_error);
    // The exception leaves the guard by unwinding rather than by a return, so the record has to be
    // unlinked on that path as well.
    EXPECT_EQ(HandlerChain(), chain);
    // A fault after that still finds a guard, not a dead frame.
    EXPECT_FALSE(CallCatchingFaults([&] { voice.speak("7"); }, fault));
}

TEST_F(FaultGuardTest, AFaultTheModuleHandlesItselfNeverReachesTheGuard) {
    // The system's own handler (inside IsBadWritePtr) takes the fault first.
    TFault fault;
    // Set only if the callable runs to its end, as a jump to the guard would skip the assignment.
    BOOL bad = FALSE;
    EXPECT_TRUE(CallCatchingFaults([&] { bad = ::IsBadWritePtr(nullptr, 4); }, fault));
    EXPECT_TRUE(bad);
}

struct DescriptionCase {
    DWORD code;
    DWORD parameterCount;
    // For an access violation, access is the kind of operation (0 read, 1 write, 8 execution) and
    // at is the address it touched. With a parameterCount of 0 neither is used, and the text ends
    // after the first sentence.
    ULONG_PTR access, at;
    const char* expected;
};

class FaultDescriptionTest : public ::testing::TestWithParam<DescriptionCase> {};

TEST_P(FaultDescriptionTest, NamesTheFaultAndItsAddress) {
    const DescriptionCase& c = GetParam();
    TFault fault;
    fault.code = c.code;
    fault.address = reinterpret_cast<const void*>(0x10); // in no module
    fault.parameterCount = c.parameterCount;
    fault.parameters[0] = c.access;
    fault.parameters[1] = c.at;
    EXPECT_EQ(DescribeFault(fault), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FaultDescriptionTest,
    ::testing::Values(
        DescriptionCase{EXCEPTION_ACCESS_VIOLATION, 2, 0, 0x1234,
                        "Access violation at address 00000010. Read of address 00001234."},
        DescriptionCase{EXCEPTION_ACCESS_VIOLATION, 2, 1, 0,
                        "Access violation at address 00000010. Write of address 00000000."},
        DescriptionCase{EXCEPTION_ACCESS_VIOLATION, 2, 8, 0x10,
                        "Access violation at address 00000010. Execution of address 00000010."},
        DescriptionCase{EXCEPTION_ACCESS_VIOLATION, 0, 0, 0,
                        "Access violation at address 00000010."},
        DescriptionCase{EXCEPTION_INT_DIVIDE_BY_ZERO, 0, 0, 0,
                        "Division by zero at address 00000010."},
        DescriptionCase{EXCEPTION_PRIV_INSTRUCTION, 0, 0, 0,
                        "Privileged instruction at address 00000010."},
        DescriptionCase{0xE06D7363, 0, 0, 0, "External exception E06D7363 at address 00000010."}));

TEST(FaultDescriptionTest, NamesTheModuleThatHoldsTheAddress) {
    TFault fault;
    fault.code = EXCEPTION_INT_DIVIDE_BY_ZERO;
    // A function linked into the test program itself, so the expected module is the executable.
    // Renaming that target means changing the text below.
    fault.address = reinterpret_cast<const void*>(&DescribeFault);
    EXPECT_NE(DescribeFault(fault).find(" in module 'Win32BackendTest.exe'."), std::string::npos)
        << DescribeFault(fault);
}

// ---- through Application's guard, as every event handler runs

struct GuardedHandlerTest : FaultGuardTest {
    std::vector<std::string> reported;
    // A fatal failure in the base SetUp returns only from that call, so the handler is set even
    // then. gtest runs TearDown all the same, which clears it before the captured fixture is
    // destroyed.
    void SetUp() override {
        FaultGuardTest::SetUp();
        Application.OnException = [this](TObject*, const Exception& e) {
            reported.push_back(e.Message());
        };
    }
    void TearDown() override { Application.OnException = nullptr; }
};

TEST_F(GuardedHandlerTest, ATimerWhoseModuleFaultsOnEveryTickReportsOnceAndTicksOn) {
    TTimer timer(nullptr);
    int ticks = 0;
    // The tick is counted before the call, because nothing after a faulting speak runs. Four or
    // more ticks must then leave a single entry in reported.
    timer.OnTimer = [&](TObject*) {
        ++ticks;
        voice.speak("9");
        ADD_FAILURE() << "the handler went on after the fault";
    };
    timer.SetInterval(20);
    timer.SetEnabled(true);
    EXPECT_TRUE(Application.ProcessMessagesUntil([&] { return ticks >= 4; }, 5000ms));
    timer.SetEnabled(false);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_TRUE(reported[0].starts_with("Access violation at address ")) << reported[0];
    EXPECT_NE(reported[0].find(" in module 'govcapi.dll'. Write of address 00000000."),
              std::string::npos)
        << reported[0];
}

TEST_F(GuardedHandlerTest, ADifferentFaultIsReportedToo) {
    EXPECT_FALSE(Application.HandleEvent([] { ::RaiseException(0xE0000001, 0, 0, nullptr); }));
    // False means that the fault was reported, true that a repeat was passed over. Three calls
    // with the codes 1, 1 and 2 at the end therefore give two reports.
    EXPECT_TRUE(Application.HandleEvent([] { ::RaiseException(0xE0000001, 0, 0, nullptr); }));
    EXPECT_FALSE(Application.HandleEvent([] { ::RaiseException(0xE0000002, 0, 0, nullptr); }));
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_TRUE(reported[0].starts_with("External exception E0000001 at address ")) << reported[0];
    EXPECT_TRUE(reported[1].starts_with("External exception E0000002 at address ")) << reported[1];
}

TEST_F(GuardedHandlerTest, CppExceptionsAreReportedEachTimeAsBefore) {
    // Unlike faults, C++ exceptions are not held back as repeats: the same message twice gives two
    // entries.
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(Application.HandleEvent([] { throw Exception("no"); }));
    EXPECT_EQ(reported, (std::vector<std::string>{"no", "no"}));
}

// While an error box is open its modal loop runs the timers on; a fault then adds no box.
BOOL CALLBACK CollectBox(HWND window, LPARAM found) {
    wchar_t name[16] = {};
    ::GetClassNameW(window, name, 16);
    // #32770 is the window class of system dialogs, message boxes included.
    if (std::wstring_view(name) == L"#32770" && ::IsWindowVisible(window))
        reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
    return TRUE;
}

int faultsInBox = 0;
// Starts as true so that the test fails if the callback never raises its fault.
bool faultInBoxReported = true;
void CALLBACK FaultThenCloseBox(HWND, UINT, UINT_PTR timer, DWORD) {
    // The count goes up before the fault is raised. A second box would run its own modal loop
    // inside HandleEvent, and a tick nested there must go on to count and close the boxes, not
    // raise again.
    if (faultsInBox++ == 0) {
        faultInBoxReported =
            !Application.HandleEvent([] { ::RaiseException(0xE0000003, 0, 0, nullptr); });
        return;
    }
    std::vector<HWND> boxes;
    ::EnumThreadWindows(::GetCurrentThreadId(), &CollectBox, reinterpret_cast<LPARAM>(&boxes));
    if (boxes.size() > 1)
        ADD_FAILURE() << boxes.size() << " boxes open";
    for (HWND box : boxes)
        ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    ::KillTimer(nullptr, timer);
}

TEST(GuardedHandlerBoxTest, AFaultWhileAnErrorBoxIsOpenAddsNoBox) {
    faultsInBox = 0;
    // A timer without a window is dispatched by whichever message loop the thread is running, here
    // the box's own. ShowException returns only once a later tick has pressed OK.
    UINT_PTR timer = ::SetTimer(nullptr, 0, 100, &FaultThenCloseBox);
    Application.ShowException(Exception("first"));
    ::KillTimer(nullptr, timer);
    // One tick to raise the fault and another to close the box.
    EXPECT_GE(faultsInBox, 2);
    EXPECT_FALSE(faultInBoxReported);
    // Passed over then, not reported: a later one is.
    std::vector<std::string> reported;
    Application.OnException = [&](TObject*, const Exception& e) {
        reported.push_back(e.Message());
    };
    EXPECT_FALSE(Application.HandleEvent([] { ::RaiseException(0xE0000003, 0, 0, nullptr); }));
    Application.OnException = nullptr;
    EXPECT_EQ(reported.size(), 1u);
}

} // namespace
