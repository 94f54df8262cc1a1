#include "app/windows/installer/UninstallCommand.h"

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

} // namespace

std::wstring_view ArgumentsOf(std::wstring_view commandLine) {
    std::size_t end = 0;
    if (!commandLine.empty() && commandLine[0] == L'"') {
        // The program's name runs to the next quote; there is no escaping inside it.
        end = commandLine.find(L'"', 1);
        end = end == std::wstring_view::npos ? commandLine.size() : end + 1;
    }
    while (end < commandLine.size() && !IsBlank(commandLine[end]))
        ++end;
    while (end < commandLine.size() && IsBlank(commandLine[end]))
        ++end;
    return commandLine.substr(end);
}

std::wstring InPlaceCommand(std::wstring_view program, std::wstring_view arguments,
                            std::wstring_view folder) {
    std::wstring command = L"\"";
    command.append(program).append(L"\"");
    if (!arguments.empty())
        command.append(L" ").append(arguments);
    // NSIS takes the last "_?=" and the whole rest of the line after it as the folder.
    if (arguments.find(L"_?=") == std::wstring_view::npos)
        command.append(L" _?=").append(folder);
    return command;
}

bool IsSilent(std::wstring_view arguments) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        bool starts = i == 0 || IsBlank(arguments[i - 1]);
        bool ends = i + 2 == arguments.size() || (i + 2 < arguments.size() && IsBlank(arguments[i + 2]));
        if (starts && arguments.substr(i, 2) == L"/S" && ends)
            return true;
    }
    return false;
}

std::optional<TUninstallArguments> ParseUninstallArguments(std::wstring_view arguments) {
    // Three switches and a folder within Windows' path limit.
    if (arguments.size() > 1024)
        return std::nullopt;
    TUninstallArguments parsed;
    bool allUsers = false, currentUser = false;
    std::size_t at = 0;
    while (at < arguments.size()) {
        if (IsBlank(arguments[at])) {
            ++at;
            continue;
        }
        if (arguments.substr(at).starts_with(L"_?=")) {
            parsed.folder = arguments.substr(at + 3);
            if (parsed.folder.empty())
                return std::nullopt;
            break;
        }
        std::size_t end = at;
        while (end < arguments.size() && !IsBlank(arguments[end]))
            ++end;
        const std::wstring_view word = arguments.substr(at, end - at);
        if (word == L"/S")
            parsed.silent = true;
        else if (word == L"/AllUsers")
            allUsers = true;
        else if (word == L"/CurrentUser")
            currentUser = true;
        else
            return std::nullopt;
        at = end;
    }
    if (allUsers && currentUser)
        return std::nullopt;
    parsed.scope = allUsers ? TScope::AllUsers
                            : (currentUser ? TScope::CurrentUser : TScope::Either);
    return parsed;
}
