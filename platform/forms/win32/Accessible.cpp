// An IAccessible that delegates to the object CreateStdAccessibleObject makes and answers the
// questions its peer has answers for. oleacc, ole32 and oleaut32 are loaded when a screen reader
// first asks, so that a start-up without one pays nothing for them.
#include "platform/forms/win32/Accessible.h"

#include "platform/forms/win32/ControlPeer.h"

#include <oleacc.h>

namespace {

struct TOleAccess {
    decltype(&::CreateStdAccessibleObject) createStdAccessibleObject = nullptr;
    decltype(&::LresultFromObject) lresultFromObject = nullptr;
    decltype(&::SysAllocString) sysAllocString = nullptr;
};

template <typename Function> void Bind(HMODULE module, const char* name, Function& function) {
    function =
        module ? reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)))
               : nullptr;
}

// Null when the system has no accessibility library.
const TOleAccess* OleAccess() {
    static const TOleAccess* const access = []() -> const TOleAccess* {
        HMODULE ole32 = ::LoadLibraryW(L"ole32.dll");
        decltype(&::CoInitializeEx) coInitializeEx = nullptr;
        Bind(ole32, "CoInitializeEx", coInitializeEx);
        // Marshalling the object into the answer needs COM on this, the user interface thread.
        if (!coInitializeEx || FAILED(coInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
            return nullptr;
        static TOleAccess loaded;
        Bind(::LoadLibraryW(L"oleacc.dll"), "CreateStdAccessibleObject",
             loaded.createStdAccessibleObject);
        Bind(::GetModuleHandleW(L"oleacc.dll"), "LresultFromObject", loaded.lresultFromObject);
        Bind(::LoadLibraryW(L"oleaut32.dll"), "SysAllocString", loaded.sysAllocString);
        if (!loaded.createStdAccessibleObject || !loaded.lresultFromObject ||
            !loaded.sysAllocString)
            return nullptr;
        return &loaded;
    }();
    return access;
}

bool IsSelf(const VARIANT& child) {
    return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

class TAccessible final : public IAccessible {
public:
    TAccessible(HWND window, IAccessible* system, const TOleAccess& ole)
        : window_(window), system_(system), ole_(ole) {}

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object)
            return E_POINTER;
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) ||
            iid == __uuidof(IAccessible)) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        // Whatever else the system's object offers (IEnumVARIANT, IOleWindow) is its own.
        return system_->QueryInterface(iid, object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ::InterlockedIncrement(&references_); }
    ULONG STDMETHODCALLTYPE Release() override {
        LONG left = ::InterlockedDecrement(&references_);
        if (left == 0) {
            system_->Release();
            delete this;
        }
        return static_cast<ULONG>(left);
    }

    // IDispatch: the system's, which knows IAccessible's type information.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        return system_->GetTypeInfoCount(count);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
        return system_->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override {
        return system_->GetIDsOfNames(iid, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                     DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* error,
                                     UINT* badArgument) override {
        return system_->Invoke(id, iid, locale, flags, parameters, result, error, badArgument);
    }

    // IAccessible: the peer's answers for the window itself, the system's for the rest.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        TWin32ControlPeer* peer = Peer(child);
        std::wstring text = peer ? peer->AccessibleName() : std::wstring();
        if (text.empty())
            return system_->get_accName(child, name);
        return Text(text, name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        TWin32ControlPeer* peer = Peer(child);
        std::wstring text;
        if (peer && peer->AccessibleValue(text))
            return Text(text, value);
        return system_->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        TWin32ControlPeer* peer = Peer(child);
        LONG own = peer ? peer->AccessibleRole() : 0;
        if (own == 0)
            return system_->get_accRole(child, role);
        if (!role)
            return E_POINTER;
        role->vt = VT_I4;
        role->lVal = own;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        TWin32ControlPeer* peer = Peer(child);
        std::wstring text = peer ? peer->AccessibleDefaultAction() : std::wstring();
        if (text.empty())
            return system_->get_accDefaultAction(child, action);
        return Text(text, action);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        TWin32ControlPeer* peer = Peer(child);
        if (!peer || peer->AccessibleDefaultAction().empty())
            return system_->accDoDefaultAction(child);
        // Later, from the message loop, as a click arrives: the handler may take its time or
        // destroy the window, and the screen reader waits for no one.
        peer->PostDefaultAction();
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        return system_->get_accParent(parent);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
        return system_->get_accChildCount(count);
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        return system_->get_accChild(child, object);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
        return system_->get_accDescription(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        return system_->get_accState(child, state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* text) override {
        return system_->get_accHelp(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
        return system_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* text) override {
        return system_->get_accKeyboardShortcut(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
        return system_->get_accFocus(child);
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
        return system_->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
        return system_->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                          VARIANT child) override {
        return system_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
        return system_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override {
        return system_->accHitTest(x, y, child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
        return system_->put_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return system_->put_accValue(child, value);
    }

private:
    ~TAccessible() = default;

    TWin32ControlPeer* Peer(const VARIANT& child) const {
        return IsSelf(child) ? TWin32ControlPeer::FromHandle(window_) : nullptr;
    }
    HRESULT Text(const std::wstring& text, BSTR* out) const {
        if (!out)
            return E_POINTER;
        *out = ole_.sysAllocString(text.c_str());
        return *out ? S_OK : E_OUTOFMEMORY;
    }

    HWND window_;
    IAccessible* system_;
    const TOleAccess& ole_;
    LONG references_ = 1;
};

} // namespace

LRESULT AnswerGetObject(HWND window, WPARAM wParam, LPARAM lParam) {
    if (static_cast<LONG>(lParam) != OBJID_CLIENT)
        return 0;
    const TOleAccess* ole = OleAccess();
    if (!ole)
        return 0;
    IAccessible* system = nullptr;
    if (FAILED(ole->createStdAccessibleObject(window, OBJID_CLIENT, __uuidof(IAccessible),
                                              reinterpret_cast<void**>(&system))) ||
        !system)
        return 0;
    auto* accessible = new TAccessible(window, system, *ole);
    LRESULT result = ole->lresultFromObject(__uuidof(IAccessible), wParam, accessible);
    accessible->Release(); // the answer holds its own reference
    return result < 0 ? 0 : result;
}

std::wstring AccessibleNameOf(const std::wstring& caption) {
    std::wstring name;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == L'&' && i + 1 < caption.size())
            ++i; // "&&" is one ampersand, "&x" is x
        name += caption[i];
    }
    while (!name.empty() &&
           (name.back() == L':' || name.back() == L'\xFF1A' || name.back() == L' '))
        name.pop_back();
    return name;
}
