// Run-time loading of shared libraries under the Windows functions' names: kernel32's own on
// Windows, WebAssembly modules in the browser, a small shim over dlopen elsewhere. Declared
// without <windows.h> for portable callers.
#pragma once

#include <initializer_list>
#include <string_view>

#if defined(_WIN32)

// The declarations match <windows.h> exactly, so a file may include both.
#ifndef WINAPI
#define WINAPI __stdcall
#endif
struct HINSTANCE__;
typedef HINSTANCE__* HMODULE;
typedef int(WINAPI* FARPROC)();
typedef int BOOL;

extern "C" {
__declspec(dllimport) HMODULE WINAPI LoadLibraryA(const char* lpLibFileName);
__declspec(dllimport) FARPROC WINAPI GetProcAddress(HMODULE hModule, const char* lpProcName);
__declspec(dllimport) BOOL WINAPI FreeLibrary(HMODULE hLibModule);
}

#else

// No calling convention to name off Windows: there is only one.
#ifndef WINAPI
#define WINAPI
#endif
struct TSharedObject;
using HMODULE = TSharedObject*;
using FARPROC = int (*)();
using BOOL = int;

// A path "c:\dir\file" names <drive C folder>/dir/file (a folder at a fixed place relative to
// the running program, posix/DriveC.h), and backslashes are folder separators. A bare name is
// searched as dlopen searches, never in the current directory. A path loads only a regular file
// that is a complete ELF shared object of this machine (not a FIFO or device, not cut short),
// checked before the loader sees it. Failures give null or FALSE, as on Windows.
//
// In the browser drive C is the folder /c of Emscripten's file system (web/DriveC.h), a bare
// name loads nothing (there are no system folders), and a library is a WebAssembly module with
// its own memory that the site put into the file system before the start (web/Library.js).
HMODULE LoadLibraryA(const char* lpLibFileName);
FARPROC GetProcAddress(HMODULE hModule, const char* lpProcName);
BOOL FreeLibrary(HMODULE hLibModule);

#endif

// Loads the library file with this name (absolute, or relative to the current directory) by its
// full path, so that the very file named is loaded; its own dependencies are searched in its
// folder and the system folders only, never in the current directory. Null when it does not load.
HMODULE LoadLibraryByFullPath(std::string_view fileName);

// Whether the library file of this name (as LoadLibraryByFullPath names it) loads, has these
// entries looked up and unloads without harm to this process. Off Windows it must pass the checks
// LoadLibraryA makes and then do all that in a short-lived process of its own, which a damaged
// file kills or hangs instead of this one (posix/LibraryProbe.h); a file that does not is no
// library to load. On Windows and on the web there is no such probe, and it is true.
bool LibraryLoadsInProbe(std::string_view fileName, std::initializer_list<const char*> entries);

// Whether a file of this name exists: a file, not a folder (off Windows a regular file, links
// followed: a FIFO or a device is not one); the name is code page 950 text.
bool FileExists(std::string_view fileName);

// An entry found by GetProcAddress as the function type it is declared with.
template <class TFunction> TFunction EntryCast(FARPROC entry) {
    // Through the generic function pointer type, which converts to any other without a warning.
    return reinterpret_cast<TFunction>(reinterpret_cast<void (*)()>(entry));
}
