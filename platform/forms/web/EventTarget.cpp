// The page calls these exported functions from its listeners (Dom.js).
#include "platform/forms/web/EventTarget.h"

#include "platform/forms/Application.h"
#include "platform/forms/Form.h"

#include <emscripten/emscripten.h>
#include <map>

namespace {

std::map<int, TWebEventTarget*>& Targets() {
    static std::map<int, TWebEventTarget*> targets;
    return targets;
}

TWebEventTarget* Find(int element) {
    auto it = Targets().find(element);
    return it == Targets().end() ? nullptr : it->second;
}

} // namespace

void TWebEventTarget::Listen(int element) {
    if (element_)
        Targets().erase(element_);
    element_ = element;
    Targets()[element_] = this;
}

TWebEventTarget::~TWebEventTarget() {
    if (element_)
        Targets().erase(element_);
}

extern "C" {

EMSCRIPTEN_KEEPALIVE void lintuvo_event_click(int element) {
    if (TWebEventTarget* target = Find(element))
        target->OnClick();
}

EMSCRIPTEN_KEEPALIVE int lintuvo_event_key_press(int element, int key) {
    TWebEventTarget* target = Find(element);
    return target ? target->OnKeyPress(key) : 0;
}

EMSCRIPTEN_KEEPALIVE const char* lintuvo_event_fit(int element, const char* kept,
                                                   const char* typed) {
    static std::string fitting; // read by the page before the next call
    TWebEventTarget* target = Find(element);
    fitting = target ? target->OnFit(kept, typed) : std::string();
    return fitting.c_str();
}

EMSCRIPTEN_KEEPALIVE int lintuvo_event_changed(int element, const char* utf8) {
    TWebEventTarget* target = Find(element);
    return target && target->OnChanged(utf8);
}

// The page is being left: the main form closes as a desktop window does (its close query
// stops the voice), then the application ends (the form's OnDestroy unloads it).
EMSCRIPTEN_KEEPALIVE void lintuvo_event_page_hide() {
    if (!Application.Initialized())
        return;
    if (TForm* form = Application.MainForm())
        form->Close();
    Application.Finalize();
}

} // extern "C"
