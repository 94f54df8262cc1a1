// The module's voice in its test variant: fake voice tokens and a voice that logs every call to
// voice.log beside the module, one line each, appended at once:
//   list                    the voice tokens were listed
//   open <index>            the token at that index was opened
//   apartment mta|sta|none  the COM apartment of the thread that holds the voice
//   speak <flags> <text>    a Speak call: flags in hex, the text's UTF-16 code units as four hex
//                           digits each, or NULL
//   release                 the voice was let go
// The environment chooses: LINTUVO_FAKE_VOICE_TOKENS the tokens' languages ("404,409;804", '*'
// before the system's default; "404" when unset); LINTUVO_FAKE_VOICE_GATE the name of an event that
// each Speak with a text waits for after logging (a voice that takes its time),
// LINTUVO_FAKE_VOICE_START_GATE one that the search for a voice waits for first (a slow SAPI), and
// LINTUVO_FAKE_VOICE_FAILS, if set, makes every Speak fail with E_NOTIMPL, as wine's does.
// LINTUVO_FAKE_VOICE_THROWS "list" or "speak" throws a C++ exception from the listing of the voices
// or from every Speak with a text, after logging it; while LINTUVO_FAKE_VOICE_NO_MEMORY is set,
// every allocation of the module throws std::bad_alloc (its own operator new, which this variant
// alone has).
#include "tests/fixtures/ModuleFolder.h"
#include "tests/voice/sapi/FakeVoiceTokens.h"
#include "voice/sapi/VoiceChoice.h"

#include "platform/Windows.h"

#include <objbase.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

bool NoMemory() {
    wchar_t value[4];
    return ::GetEnvironmentVariableW(L"LINTUVO_FAKE_VOICE_NO_MEMORY", value, 4) != 0;
}

} // namespace

void* operator new(std::size_t size) {
    if (!NoMemory())
        if (void* memory = std::malloc(size ? size : 1))
            return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace {

void WaitFor(const std::optional<std::wstring>& gateName) {
    if (!gateName)
        return;
    if (HANDLE gate = ::OpenEventW(SYNCHRONIZE, FALSE, gateName->c_str())) {
        ::WaitForSingleObject(gate, 60000);
        ::CloseHandle(gate);
    }
}

void Append(const std::string& line) {
    static const std::filesystem::path file = ModuleFolder() / "voice.log";
    std::ofstream log(file, std::ios::app | std::ios::binary);
    log << line << '\n';
}

std::optional<std::wstring> Environment(const wchar_t* name) {
    wchar_t value[256];
    const DWORD length = ::GetEnvironmentVariableW(name, value, 256);
    if (length == 0 || length >= 256)
        return std::nullopt;
    return std::wstring(value, length);
}

const char* Apartment() {
    APTTYPE type;
    APTTYPEQUALIFIER qualifier;
    if (FAILED(::CoGetApartmentType(&type, &qualifier)))
        return "none";
    return type == APTTYPE_MTA ? "mta" : "sta";
}

bool Throws(const wchar_t* where) {
    return Environment(L"LINTUVO_FAKE_VOICE_THROWS") == std::wstring(where);
}

class TFakeVoice final : public TVoice {
public:
    TFakeVoice(std::optional<std::wstring> gate, bool fails)
        : gate_(std::move(gate)), fails_(fails) {}
    ~TFakeVoice() override { Append("release"); }

    long Speak(const wchar_t* text, unsigned long flags) override {
        char number[16];
        std::snprintf(number, sizeof number, "%lX", flags);
        std::string line = std::string("speak ") + number + " ";
        if (text == nullptr) {
            line += "NULL";
        } else {
            for (const wchar_t* unit = text; *unit != L'\0'; ++unit) {
                std::snprintf(number, sizeof number, "%04X", static_cast<unsigned>(*unit));
                line += number;
            }
        }
        Append(line);
        if (text != nullptr && Throws(L"speak"))
            throw std::runtime_error("the voice's own fault");
        if (text != nullptr)
            WaitFor(gate_);
        return fails_ ? E_NOTIMPL : S_OK;
    }

private:
    std::optional<std::wstring> gate_;
    bool fails_;
};

} // namespace

std::unique_ptr<TVoice> MakeVoice() {
    Append(std::string("apartment ") + Apartment());
    WaitFor(Environment(L"LINTUVO_FAKE_VOICE_START_GATE"));
    const auto gate = Environment(L"LINTUVO_FAKE_VOICE_GATE");
    const bool fails = Environment(L"LINTUVO_FAKE_VOICE_FAILS").has_value();
    TFakeVoiceTokens tokens(
        ParseTokenLanguages(Environment(L"LINTUVO_FAKE_VOICE_TOKENS").value_or(L"404")),
        [&](std::size_t index) -> std::unique_ptr<TVoice> {
            Append("open " + std::to_string(index));
            return std::make_unique<TFakeVoice>(gate, fails);
        });
    struct TLoggedTokens final : TVoiceTokens {
        explicit TLoggedTokens(TVoiceTokens& tokens) : tokens_(tokens) {}
        std::vector<TVoiceToken> List() override {
            Append("list");
            if (Throws(L"list"))
                throw std::runtime_error("the voice list's own fault");
            return tokens_.List();
        }
        std::unique_ptr<TVoice> Open(std::size_t index) override { return tokens_.Open(index); }
        TVoiceTokens& tokens_;
    } logged(tokens);
    return ChooseVoice(logged);
}
