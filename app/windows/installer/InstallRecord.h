// The record of what the setup wrote: each file's path, size and SHA-256, one line each, kept in
// the installation folder and read by the setup (an upgrade, a second install) and by the
// uninstaller. Nothing that is not in it, or that changed since it was written, is ever removed or
// overwritten. The setup calls these through NSIS's System plug-in, from LintuvoSetup.dll.
#pragma once

#include "platform/Windows.h"

extern "C" {

// Adds `path` as it is now (its size and SHA-256) to the record `record`, which it creates if
// there is none yet. Returns 0, or the system's error code.
__declspec(dllexport) int WINAPI RecordFile(const wchar_t* record, const wchar_t* path);

// 1 when `path` is in the record with the size and SHA-256 that it has now, else 0 (a record or a
// file that cannot be read included).
__declspec(dllexport) int WINAPI IsAsRecorded(const wchar_t* record, const wchar_t* path);

// The size, in KiB rounded up, of the recorded files as they are now, the record's own included:
// what the entry among the installed programs shows.
__declspec(dllexport) int WINAPI RecordedSize(const wchar_t* record);
}
