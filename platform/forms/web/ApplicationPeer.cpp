// Errors show in a dialog in the page; handlers run under a guard that turns a JavaScript
// exception (thrown by foreign code, a voice module's say) into an Exception.
#include "platform/forms/web/ApplicationPeer.h"

#include "platform/forms/Backend.h"
#include "platform/forms/web/Dom.h"
#include "platform/forms/web/Text.h"

#include <cstdio>
#include <cstdlib>
#include <emscripten/emscripten.h>
#include <exception>
#include <set>

namespace {

// A handler and what escaped it, for the trip through the page's guard.
struct TGuardedCall {
    const std::function<void()>* Handler = nullptr;
    std::exception_ptr Escaped;
};

// A title for error dialogs before the program names itself.
constexpr char kProgramName[] = "Lintuvo";

class TWebApplicationPeer : public IApplicationPeer {
public:
    TWebApplicationPeer() { lintuvo_dom_watch_page_hide(); }

    void SetTitle(const std::string&) override {} // the document's title is the form's caption

    void Run() override {
        // Main ends here without unwinding: the forms live on, and the page's events drive them.
        emscripten_exit_with_live_runtime();
    }

    void Quit() override {}

    // Nothing can wait in a page: the browser handles the pending events once this returns.
    void ProcessMessages(int) override {}

    void ShowError(const std::string& title, const std::string& message) override {
        lintuvo_dom_show_error(PageText(title.empty() ? kProgramName : title).c_str(),
                               PageText(message).c_str());
    }

    // A JavaScript exception becomes an Exception that Application reports like any other,
    // once per run: a module that throws on every tick would otherwise queue a dialog a tick.
    void RunHandler(const std::function<void()>& handler) override {
        TGuardedCall call{&handler, nullptr};
        char* thrown = lintuvo_dom_guarded_call(&call);
        if (call.Escaped)
            std::rethrow_exception(call.Escaped);
        if (!thrown)
            return;
        std::string message = thrown;
        std::free(thrown);
        if (faultsReported_.insert(message).second)
            throw Exception(message);
    }

private:
    std::set<std::string> faultsReported_;
};

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void lintuvo_run_call(void* data) {
    auto* call = static_cast<TGuardedCall*>(data);
    try {
        (*call->Handler)();
    } catch (...) {
        call->Escaped = std::current_exception();
    }
}

std::unique_ptr<IApplicationPeer> CreateWebApplicationPeer(TApplication&) {
    return std::make_unique<TWebApplicationPeer>();
}

void ShowErrorWithoutApplication(const std::string& title, const std::string& message) {
    // The page's console is the standard error, and the dialog is the page's own.
    std::fprintf(stderr, "%s\n", message.c_str());
    lintuvo_dom_show_error(PageText(title.empty() ? kProgramName : title).c_str(),
                           PageText(message).c_str());
}
