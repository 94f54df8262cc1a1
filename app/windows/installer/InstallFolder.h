// What the setup asks of the folder it is to install into, answered from the file system rather
// than from the text of the path. The setup calls these through NSIS's System plug-in, from
// LintuvoSetup.dll.
#pragma once

#include "platform/Windows.h"

extern "C" {

// Makes the folder the setup was given absolute, once, before anything else looks at it: against
// `base`, the setup's current folder as it started, a name rooted without a drive ("\\going32")
// takes base's drive or share and a relative one lies in base, as the shell that started it reads
// them. Refused (ERROR_BAD_PATHNAME): an empty name, one relative to a drive's own current folder
// ("C:going32", whose meaning the setup cannot know), and one naming a stream (a ':' past the
// drive's). Refused as well (ERROR_FILENAME_EXCED_RANGE): a folder that, with `longestName`
// inside it (or the setup's own probe file, if longer), would pass MAX_PATH, or that
// CreateDirectory could not make. Returns 0 with the absolute path in `absolute` (`size`
// characters, which it must fit), or the error.
__declspec(dllexport) int WINAPI
    AbsoluteFolder(const wchar_t* folder, const wchar_t* base, const wchar_t* longestName,
                   wchar_t* absolute, int size);

// 1 when `target` is `folder` or lies inside it, however either is spelt: "\\?\" and "\\.\"
// prefixes, "." and "..", short names, other case (as CompareStringOrdinal folds it, as the file
// system compares names), trailing separators, stream suffixes ("::$INDEX_ALLOCATION", ":x":
// on NTFS the folder itself), junctions, symbolic links and drives mapped onto a folder. The
// part of each path that exists is resolved by the file system, and compared by file identity
// (volume and file index) as well as by its final path; the part that does not exist yet is
// compared as text. 0 otherwise.
__declspec(dllexport) int WINAPI IsInsideFolder(const wchar_t* target, const wchar_t* folder);

// Creates `folder` with any missing parents and checks that a file can be written in it. Returns
// 0, or the system's error code, having removed again every folder it created. Into `existing`
// (`size` characters) goes the nearest ancestor that existed before, for RemoveCreatedFolders.
__declspec(dllexport) int WINAPI PrepareFolder(const wchar_t* folder, wchar_t* existing, int size);

// 1 when `folder` holds anything (or is a file, or cannot be listed); 0 when it is an empty folder
// or there is none: the only folders that the setup may take as they are.
__declspec(dllexport) int WINAPI HoldsFiles(const wchar_t* folder);

// Removes `folder` and its parents up to, not including, `existing`, each only while empty; one
// already gone is passed over.
__declspec(dllexport) void WINAPI
    RemoveCreatedFolders(const wchar_t* folder, const wchar_t* existing);
}
