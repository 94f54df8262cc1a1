// Elevation, the one seam of the setup and of Uninstall.exe for it: whether this process runs
// elevated, starting a program elevated (Windows' UAC prompt) and starting one as the signed-in
// user, never elevated. Windows' own answers are in Elevation.cpp; the tests link a stand-in that
// answers either way (Wine always runs programs as an administrator).
#pragma once

#include "platform/Windows.h"

#include <string>

// Whether this process has an elevated token: an administrator's rights in effect, not merely an
// administrator's account.
bool IsElevated();

// Starts `program` with `arguments` elevated, in `folder`, and waits for it: its exit code, or
// ERROR_CANCELLED when the user declined the prompt, or the error that kept it from starting.
DWORD RunElevated(const std::wstring& program, const std::wstring& arguments,
                  const std::wstring& folder);

// Starts `program` in `folder` as the user signed in to the desktop: with the shell's own token
// when this process is elevated, so that it never runs with an administrator's rights; else as
// this process runs. 0, or the error that kept it from starting (then nothing was started).
DWORD StartAsUser(const std::wstring& program, const std::wstring& folder);
