// Faults on threads that the voice module started, which no guard of ours runs on: real fixture
// modules whose threads fault, loaded for real under wine. A fault nothing takes ends the process,
// so those cases run in a child process of their own (a death test) and answer its box from a
// thread that reads it first.
#include "platform/forms/win32/UnhandledFault.h"
#include "platform/forms/Application.h"
#include "platform/forms/Timer.h"

#include "platform/Windows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using SpeakEntry = void(WINAPI*)(const char*);

struct Module {
    HMODULE module;
    SpeakEntry speak;
    explicit Module(const wchar_t* path)
        : module(::LoadLibraryW(path)),
          speak(module ? reinterpret_cast<SpeakEntry>(
                             reinterpret_cast<void*>(::GetProcAddress(module, "GOIME_speechText")))
                       : nullptr) {}
};

const wchar_t kUnhandled[] = L"" LINTUVO_THREAD_UNHANDLED_FAULT_VOICE_MODULE_W;
const wchar_t kHandled[] = L"" LINTUVO_THREAD_HANDLED_FAULT_VOICE_MODULE_W;
const char kTitle[] = "UnhandledFaultTest";

std::wstring TextOf(HWND window) {
    wchar_t text[512] = {};
    ::GetWindowTextW(window, text, 512);
    return text;
}

struct TBoxes {
    std::vector<HWND> found;
};

BOOL CALLBACK CollectBox(HWND window, LPARAM boxes) {
    wchar_t name[16] = {};
    ::GetClassNameW(window, name, 16);
    if (std::wstring_view(name) == L"#32770" && ::IsWindowVisible(window) &&
        TextOf(window) == L"UnhandledFaultTest")
        reinterpret_cast<TBoxes*>(boxes)->found.push_back(window);
    return TRUE;
}

BOOL CALLBACK PrintStatic(HWND child, LPARAM) {
    wchar_t name[16] = {};
    ::GetClassNameW(child, name, 16);
    std::wstring text = TextOf(child);
    if (std::wstring_view(name) == L"Static" && !text.empty())
        std::fprintf(stderr, "text: %ls\n", text.c_str());
    return TRUE;
}

DWORD uiThread = 0;

// In the child: waits for the box, lets a second one have the time to come, then tells on
// standard error how many there are, which thread shows the first, and its text, and presses OK.
DWORD WINAPI AnswerBox(void*) {
    for (int i = 0; i < 1200; ++i) {
        TBoxes boxes;
        ::EnumWindows(&CollectBox, reinterpret_cast<LPARAM>(&boxes));
        if (!boxes.found.empty()) {
            ::Sleep(1000);
            boxes.found.clear();
            ::EnumWindows(&CollectBox, reinterpret_cast<LPARAM>(&boxes));
            HWND box = boxes.found.at(0);
            bool onUi = ::GetWindowThreadProcessId(box, nullptr) == uiThread;
            std::fprintf(stderr, "boxes: %zu, on the %s thread\n", boxes.found.size(),
                         onUi ? "user-interface" : "faulting");
            ::EnumChildWindows(box, &PrintStatic, 0);
            std::fflush(stderr);
            ::PostMessageW(box, WM_COMMAND, IDOK, 0);
            return 0;
        }
        ::Sleep(50);
    }
    std::fprintf(stderr, "no box\n");
    std::fflush(stderr);
    std::_Exit(2);
}

// In the child: the module speaks `texts` from a timer handler, as the window does, and the
// message loop runs on until the process ends.
[[noreturn]] void SpeakThenRun(const wchar_t* path, std::vector<const char*> texts) {
    uiThread = ::GetCurrentThreadId();
    Application.SetTitle(kTitle);
    Module voice(path);
    if (!voice.speak)
        std::_Exit(3);
    ::CloseHandle(::CreateThread(nullptr, 0, &AnswerBox, nullptr, 0, nullptr));
    TTimer timer(nullptr);
    timer.OnTimer = [&](TObject*) {
        timer.SetEnabled(false);
        for (const char* text : texts)
            voice.speak(text);
    };
    timer.SetInterval(10);
    timer.SetEnabled(true);
    Application.ProcessMessagesUntil([] { return false; }, 120s);
    std::fprintf(stderr, "the program went on\n");
    std::_Exit(0);
}

const char kFaultText[] = "text: Access violation at address \\w+ in module 'govcapi\\.dll'\\. "
                          "Write of address 00000000\\.";

// EXPECT_EXIT reads the child's exit code as the system gives it; wine passes all 32 bits.
::testing::ExitedWithCode AccessViolation() {
    return ::testing::ExitedWithCode(static_cast<int>(EXCEPTION_ACCESS_VIOLATION));
}

using UnhandledFaultDeathTest = ::testing::Test;

TEST_F(UnhandledFaultDeathTest, AThreadsFaultIsShownOnTheUserInterfaceThreadThenEndsTheProgram) {
    EXPECT_EXIT(SpeakThenRun(kUnhandled, {"1"}), AccessViolation(),
                std::string("boxes: 1, on the user-interface thread\n") + kFaultText);
}

TEST_F(UnhandledFaultDeathTest, FaultsOnTwoThreadsAreShownInOneBox) {
    EXPECT_EXIT(SpeakThenRun(kUnhandled, {"1", "5", "7"}), AccessViolation(),
                std::string("boxes: 1, on the user-interface thread\n") + kFaultText);
}

// The speak entry waits for its thread, which will never end: the user-interface thread cannot
// show the box, and the faulting thread shows it itself once the hand-over time has passed.
TEST_F(UnhandledFaultDeathTest, AFaultWhileTheUserInterfaceThreadWaitsOnTheModuleIsShownAnyway) {
    EXPECT_EXIT(SpeakThenRun(kUnhandled, {"3"}), AccessViolation(),
                std::string("boxes: 1, on the faulting thread\n") + kFaultText);
}

TEST(UnhandledFaultTest, FaultsTheModulesThreadHandlesItselfChangeNothing) {
    // "3" waits for the thread, which faults twice and takes both faults itself.
    std::filesystem::path log = std::filesystem::path(kHandled).parent_path() / "govcapi.log";
    std::filesystem::remove(log);
    Module voice(kHandled);
    ASSERT_NE(voice.speak, nullptr);
    voice.speak("3");
    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"load", "GOIME_speechText 3300", "thread fault",
                                               "thread fault handled"}));
    bool ticked = false;
    TTimer timer(nullptr);
    timer.OnTimer = [&](TObject*) { ticked = true; };
    timer.SetInterval(10);
    timer.SetEnabled(true);
    EXPECT_TRUE(Application.ProcessMessagesUntil([&] { return ticked; }, 10s));
    TBoxes boxes;
    ::EnumWindows(&CollectBox, reinterpret_cast<LPARAM>(&boxes));
    EXPECT_TRUE(boxes.found.empty());
}

} // namespace
