// The root of the form layer's objects and the kinds of event handler a component calls.
#pragma once

#include <functional>
#include <variant>

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
// Key: the typed character; Enter is 13. A handler may change it, or set it to 0 to swallow it.
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;
// CanClose arrives true; a handler may set it to false to keep the form open.
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

// A form's handler, as the form description binds it to an event by name.
using THandler = std::variant<TNotifyEvent, TKeyPressEvent, TCloseQueryEvent>;
