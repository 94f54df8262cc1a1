// The elevation seam (Elevation.h) as the setup calls it, through NSIS's System plug-in, from
// LintuvoSetup.dll.
#pragma once

#include "platform/Windows.h"

extern "C" {

// 1 when this process runs elevated, else 0.
__declspec(dllexport) int WINAPI IsProcessElevated();

// RunElevated: the elevated program's exit code, ERROR_CANCELLED when the user declined, or the
// error that kept it from starting.
__declspec(dllexport) int WINAPI StartElevated(const wchar_t* program, const wchar_t* arguments,
                                               const wchar_t* folder);

// StartAsUser: 0, or the error that kept the program from starting.
__declspec(dllexport) int WINAPI StartProgramAsUser(const wchar_t* program,
                                                    const wchar_t* folder);
}
