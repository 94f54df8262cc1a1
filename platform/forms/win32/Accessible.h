// What screen readers learn of a backend window (MSAA): the system's own object for its client
// area, with the role, name, value and default action that the window's peer gives over it.
#pragma once

#include "platform/Windows.h"

#include <string>

// The answer to WM_GETOBJECT for `window`, whose peer is asked on every question (so that the
// answers follow its caption and text, and fall back to the system's once it is gone). Zero,
// which leaves the question to the system, for every object but the client area, and when the
// accessibility library is not there. The library is loaded on the first question, never at
// start-up.
LRESULT AnswerGetObject(HWND window, WPARAM wParam, LPARAM lParam);

// A caption as a name: without its accelerator marks and its closing colon ("起始數：").
std::wstring AccessibleNameOf(const std::wstring& caption);
