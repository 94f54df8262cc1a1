// The module's test variant (fake voice, everything else real) loaded as a library: what its
// voice is told, on which thread, that the entries never wait for the voice, and that it unloads
// while speaking.
#include "core/NumberReading.h"
#include "platform/Windows.h"
#include "tests/fixtures/TempFolder.h"

#include <objbase.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using TSpeechText = void(WINAPI*)(const char*);
using TStopSpeech = void(WINAPI*)();

// Generous: CI may share two cores among many tests.
constexpr auto kPatience = std::chrono::seconds(30);

const std::string kSpeakFlags = "speak 13 "; // SPF_ASYNC | SPF_PURGEBEFORESPEAK | SPF_IS_NOT_XML
const std::string kPurge = "speak 2 NULL";   // SPF_PURGEBEFORESPEAK

std::string Units(const std::wstring& text) {
    std::string hex;
    char unit[8];
    for (wchar_t c : text) {
        std::snprintf(unit, sizeof unit, "%04X", static_cast<unsigned>(c));
        hex += unit;
    }
    return hex;
}

class SapiVoiceModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A copy of its own, so that every test loads a fresh module and reads its own log.
        module_ = folder_.Path() / "govcapi.dll";
        std::filesystem::copy_file(LINTUVO_FAKE_SAPI_VOICE_MODULE, module_);
        log_ = folder_.Path() / "voice.log";
        ::SetEnvironmentVariableW(L"LINTUVO_FAKE_VOICE_TOKENS", nullptr);
        for (const wchar_t* name : {L"LINTUVO_FAKE_VOICE_GATE", L"LINTUVO_FAKE_VOICE_START_GATE",
                                    L"LINTUVO_FAKE_VOICE_FAILS", L"LINTUVO_FAKE_VOICE_THROWS",
                                    L"LINTUVO_FAKE_VOICE_NO_MEMORY"})
            ::SetEnvironmentVariableW(name, nullptr);
    }

    void TearDown() override {
        if (gate_) {
            ::SetEvent(gate_);
        }
        if (library_) {
            stop_();
            ::FreeLibrary(library_);
            library_ = nullptr;
        }
        EXPECT_TRUE(WaitUntil([&] { return !Loaded(); })) << "the module was never unloaded";
        if (gate_)
            ::CloseHandle(gate_);
    }

    void Load(const wchar_t* tokens = L"404") {
        ::SetEnvironmentVariableW(L"LINTUVO_FAKE_VOICE_TOKENS", tokens);
        library_ = ::LoadLibraryW(module_.c_str());
        ASSERT_NE(library_, nullptr);
        speak_ = reinterpret_cast<TSpeechText>(
            reinterpret_cast<void*>(::GetProcAddress(library_, "GOIME_speechText")));
        stop_ = reinterpret_cast<TStopSpeech>(
            reinterpret_cast<void*>(::GetProcAddress(library_, "GOIME_stopSpeech")));
        ASSERT_NE(speak_, nullptr);
        ASSERT_NE(stop_, nullptr);
    }

    // A voice that holds every Speak with a text until Release, or (slowStart) its search until
    // then, as a slow SAPI does.
    void SlowVoice(bool slowStart = false) {
        const std::wstring name = L"lintuvo-fake-voice-gate-" +
                                  std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(::GetTickCount64());
        gate_ = ::CreateEventW(nullptr, TRUE, FALSE, name.c_str());
        ASSERT_NE(gate_, nullptr);
        ::SetEnvironmentVariableW(slowStart ? L"LINTUVO_FAKE_VOICE_START_GATE"
                                            : L"LINTUVO_FAKE_VOICE_GATE",
                                  name.c_str());
    }
    void Release() { ::SetEvent(gate_); }

    bool Loaded() const { return ::GetModuleHandleW(module_.c_str()) != nullptr; }

    // The log's complete lines: the voice may be writing the next one as it is read.
    std::vector<std::string> Lines() const {
        std::ifstream log(log_, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(log),
                               std::istreambuf_iterator<char>()};
        std::vector<std::string> lines;
        for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
             start = end + 1)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }
    std::vector<std::string> Spoken() const {
        std::vector<std::string> spoken;
        for (const auto& line : Lines()) {
            if (line.rfind("speak ", 0) == 0)
                spoken.push_back(line);
        }
        return spoken;
    }

    static bool WaitUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    // Waits for the voice's calls to number `count`, and returns them.
    std::vector<std::string> WaitSpoken(std::size_t count) const {
        WaitUntil([&] { return Spoken().size() >= count; });
        return Spoken();
    }

    TTempFolder folder_;
    std::filesystem::path module_, log_;
    HMODULE library_ = nullptr;
    TSpeechText speak_ = nullptr;
    TStopSpeech stop_ = nullptr;
    HANDLE gate_ = nullptr;
};

TEST_F(SapiVoiceModuleTest, ReadingsReachTheVoiceAsChineseTextWithTheFlags) {
    Load();
    const struct {
        int number;
        const wchar_t* text;
    } rows[] = {{0, L"零"},      {7, L"七"},      {10, L"十"},
                {21, L"二十一"}, {99, L"九十九"}, {100, L"一百"}};
    std::size_t before = 0;
    for (const auto& row : rows) {
        // As the program speaks: stop, then the text. The module's thread may take the stop on
        // its own (a purge) or find the text has replaced it already.
        stop_();
        speak_(NumberReading(row.number).c_str());
        const std::string expected = kSpeakFlags + Units(row.text);
        ASSERT_TRUE(WaitUntil([&] { return !Spoken().empty() && Spoken().back() == expected; }))
            << row.number << ": " << testing::PrintToString(Spoken());
        const auto spoken = Spoken();
        for (std::size_t i = before; i + 1 < spoken.size(); ++i)
            EXPECT_EQ(spoken[i], kPurge) << row.number;
        EXPECT_LE(spoken.size() - before, 2u) << row.number;
        before = spoken.size();
    }
}

TEST_F(SapiVoiceModuleTest, StopPurgesTheVoice) {
    Load();
    speak_("7");
    ASSERT_EQ(WaitSpoken(1).back(), kSpeakFlags + Units(L"七"));
    stop_();
    EXPECT_EQ(WaitSpoken(2), (std::vector<std::string>{kSpeakFlags + Units(L"七"), kPurge}));
}

TEST_F(SapiVoiceModuleTest, AStopBeforeAnyTextStartsNothing) {
    Load();
    stop_();
    stop_();
    // No thread holds the module: it goes with the program's reference.
    ASSERT_EQ(::FreeLibrary(library_), TRUE);
    library_ = nullptr;
    EXPECT_FALSE(Loaded());
    EXPECT_FALSE(std::filesystem::exists(log_)) << "a voice was made";
}

TEST_F(SapiVoiceModuleTest, TextsThatDoNotConvertOnlyStop) {
    Load();
    speak_("7");
    ASSERT_EQ(WaitSpoken(1).size(), 1u);
    for (const char* text : {"\xA4", "\xA4\x51\xFF", "", static_cast<const char*>(nullptr)}) {
        const std::size_t before = Spoken().size();
        speak_(text);
        const auto spoken = WaitSpoken(before + 1);
        ASSERT_EQ(spoken.size(), before + 1);
        EXPECT_EQ(spoken.back(), kPurge);
    }
}

TEST_F(SapiVoiceModuleTest, TheVoiceLivesInTheModulesOwnMultithreadedApartment) {
    // A thread without COM, as a program's user-interface thread may be: after the entries it
    // is in no apartment of its own, and may still choose a single-threaded one. While the
    // module's thread holds its multithreaded apartment, COM counts every thread without one as
    // in it implicitly (an S_OK with APTTYPEQUALIFIER_IMPLICIT_MTA, where wine implements it):
    // the voice is held in its Speak, so that the apartment is there whenever the scheduler lets
    // this thread ask.
    SlowVoice();
    HRESULT during = S_OK, after = S_OK;
    APTTYPE type = APTTYPE_CURRENT;
    APTTYPEQUALIFIER qualifier = APTTYPEQUALIFIER_NONE;
    std::thread caller([&] {
        Load();
        speak_("7");
        WaitSpoken(1);
        stop_();
        during = ::CoGetApartmentType(&type, &qualifier);
        after = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        if (SUCCEEDED(after))
            ::CoUninitialize();
    });
    caller.join();
    ASSERT_EQ(Spoken().size(), 1u) << "the voice was not held";
    if (during == S_OK) {
        EXPECT_EQ(type, APTTYPE_MTA);
        EXPECT_EQ(qualifier, APTTYPEQUALIFIER_IMPLICIT_MTA);
    } else {
        EXPECT_EQ(during, CO_E_NOTINITIALIZED);
    }
    EXPECT_EQ(after, S_OK);
    EXPECT_EQ(Lines().front(), "apartment mta");
}

TEST_F(SapiVoiceModuleTest, WithoutAChineseVoiceItIsSilent) {
    Load(L"409,411");
    speak_("7");
    stop_();
    ASSERT_TRUE(WaitUntil([&] { return Lines().size() >= 2; }));
    EXPECT_EQ(Lines(), (std::vector<std::string>{"apartment mta", "list"}));
    // Nothing more comes: the module frees itself once idle, without ever opening a voice.
    ASSERT_EQ(::FreeLibrary(library_), TRUE);
    library_ = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return !Loaded(); }));
    EXPECT_EQ(Lines().size(), 2u);
}

TEST_F(SapiVoiceModuleTest, OpensTheTaiwanVoiceFirst) {
    Load(L"409,*804,C04,404");
    speak_("7");
    WaitSpoken(1);
    const auto lines = Lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], "list");
    EXPECT_EQ(lines[2], "open 3");
}

TEST_F(SapiVoiceModuleTest, SpeakAndStopReturnWhileTheVoiceIsBusy) {
    SlowVoice();
    Load();
    speak_("1");
    ASSERT_EQ(WaitSpoken(1).size(), 1u);
    // The voice holds the first text until released; these calls come back all the same.
    speak_("2");
    stop_();
    speak_("3");
    stop_();
    speak_("4");
    EXPECT_EQ(Spoken().size(), 1u) << "the voice is still held";
    Release();
    // Only the newest request was left waiting: the others had been replaced.
    EXPECT_EQ(WaitSpoken(2),
              (std::vector<std::string>{kSpeakFlags + Units(L"一"), kSpeakFlags + Units(L"四")}));
}

TEST_F(SapiVoiceModuleTest, EntriesReturnWhileTheVoiceIsStillBeingFound) {
    SlowVoice(/*slowStart=*/true);
    Load();
    speak_("1");
    ASSERT_TRUE(WaitUntil([&] { return Lines().size() == 1; })); // "apartment mta"; then held
    for (int i = 0; i < 5; ++i) {
        stop_();
        speak_("2");
    }
    EXPECT_EQ(Lines().size(), 1u) << "the search is still held";
    Release();
    EXPECT_EQ(WaitSpoken(1), (std::vector<std::string>{kSpeakFlags + Units(L"二")}));
}

TEST_F(SapiVoiceModuleTest, AVoiceWhoseSpeakFailsIsStillUsedAndStopped) {
    // As under wine: every Speak returns E_NOTIMPL.
    ::SetEnvironmentVariableW(L"LINTUVO_FAKE_VOICE_FAILS", L"1");
    Load();
    speak_("1");
    ASSERT_EQ(WaitSpoken(1).size(), 1u);
    stop_();
    ASSERT_EQ(WaitSpoken(2).size(), 2u);
    speak_("2");
    EXPECT_EQ(WaitSpoken(3), (std::vector<std::string>{kSpeakFlags + Units(L"一"), kPurge,
                                                       kSpeakFlags + Units(L"二")}));
}

// A C++ exception leaving the module would end the program (another compiler's runtime, its
// terminate). Thrown by the voice on the module's thread, it only silences the module: the
// requests are still taken, and the thread leaves once idle, so that the module unloads.
TEST_F(SapiVoiceModuleTest, AVoiceThatThrowsInItsSpeakOnlySilencesTheModule) {
    ::SetEnvironmentVariableW(L"LINTUVO_FAKE_VOICE_THROWS", L"speak");
    Load();
    speak_("1");
    ASSERT_EQ(WaitSpoken(1).size(), 1u);
    ASSERT_TRUE(WaitUntil([&] { return Lines().back() == "release"; }))
        << "the voice was not let go";
    speak_("2");
    stop_();
    speak_("3");
    ASSERT_EQ(::FreeLibrary(library_), TRUE);
    library_ = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return !Loaded(); }));
    EXPECT_EQ(Spoken(), (std::vector<std::string>{kSpeakFlags + Units(L"一")}));
}

TEST_F(SapiVoiceModuleTest, AVoiceListThatThrowsLeavesTheModuleSilentUntilItStartsAgain) {
    ::SetEnvironmentVariableW(L"LINTUVO_FAKE_VOICE_THROWS", L"list");
    Load();
    speak_("1");
    ASSERT_TRUE(WaitUntil([&] { return Lines().size() >= 2; }));
    speak_("2");
    stop_();
    ASSERT_EQ(::FreeLibrary(library_), TRUE);
    library_ = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return !Loaded(); }));
    EXPECT_EQ(Lines(), (std::vector<std::string>{"apartment mta", "list"}));

    ::SetEnvironmentVariableW(L"LINTUVO_FAKE_VOICE_THROWS", nullptr);
    Load();
    speak_("2");
    EXPECT_EQ(WaitSpoken(1), (std::vector<std::string>{kSpeakFlags + Units(L"二")}));
}

TEST_F(SapiVoiceModuleTest, OutOfMemoryInTheEntryOnlyStops) {
    Load();
    // Every allocation of the module throws std::bad_alloc, the text's conversion's first.
    ::SetEnvironmentVariableW(L"LINTUVO_FAKE_VOICE_NO_MEMORY", L"1");
    speak_("7");
    stop_();
    ::SetEnvironmentVariableW(L"LINTUVO_FAKE_VOICE_NO_MEMORY", nullptr);
    EXPECT_FALSE(std::filesystem::exists(log_)) << "a voice was made";
    speak_("7");
    EXPECT_EQ(WaitSpoken(1), (std::vector<std::string>{kSpeakFlags + Units(L"七")}));
}

TEST_F(SapiVoiceModuleTest, UnloadsWhileSpeaking) {
    SlowVoice();
    Load();
    speak_("1");
    ASSERT_EQ(WaitSpoken(1).size(), 1u);
    // As the program closes: stop, then free the library, while the voice is still speaking.
    stop_();
    ASSERT_EQ(::FreeLibrary(library_), TRUE);
    library_ = nullptr;
    EXPECT_TRUE(Loaded()) << "the module's thread keeps it until it has let the voice go";
    Release();
    ASSERT_TRUE(WaitUntil([&] { return !Loaded(); }));
    EXPECT_EQ(Spoken(), (std::vector<std::string>{kSpeakFlags + Units(L"一"), kPurge}));
    EXPECT_EQ(Lines().back(), "release");
}

TEST_F(SapiVoiceModuleTest, LoadsAgainAfterUnloading) {
    Load();
    speak_("1");
    ASSERT_EQ(WaitSpoken(1).size(), 1u);
    stop_();
    ::FreeLibrary(library_);
    library_ = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return !Loaded(); }));
    Load();
    speak_("2");
    const auto spoken = WaitSpoken(3);
    EXPECT_EQ(spoken.back(), kSpeakFlags + Units(L"二"));
}

} // namespace
