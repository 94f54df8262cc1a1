// The command lines of the waiting uninstaller (Uninstall.exe): what it was given, and how it
// starts the NSIS uninstaller's copy so that the copy works on the installation in place.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The arguments of a command line, as Windows hands it to a program: all that follows the
// program's name (quoted or not, as CommandLineToArgvW reads the first one) and the blanks after it.
std::wstring_view ArgumentsOf(std::wstring_view commandLine);

// The command that runs `program` with `arguments`, and with NSIS's "_?=folder" last, which
// makes an NSIS uninstaller work on that folder from where it is rather than copy itself away
// and return at once. Arguments that already name the folder so are passed on as they are.
std::wstring InPlaceCommand(std::wstring_view program, std::wstring_view arguments,
                            std::wstring_view folder);

// Whether NSIS reads the arguments as silent: "/S" as a word of its own, in that case.
bool IsSilent(std::wstring_view arguments);

enum class TScope { Either, AllUsers, CurrentUser };

struct TUninstallArguments {
    bool silent = false;
    TScope scope = TScope::Either;
    // What "_?=" named, as NSIS reads it: the whole rest of the line. Empty when not given.
    std::wstring folder;
    bool operator==(const TUninstallArguments&) const = default;
};

// What Uninstall.exe understands: "/S", "/AllUsers" or "/CurrentUser" (not both), and "_?=" with
// a folder, last, as the setup passes it. None for anything else: an argument it does not know
// (quoted ones among them), or a line longer than any folder's path could make it.
std::optional<TUninstallArguments> ParseUninstallArguments(std::wstring_view arguments);
