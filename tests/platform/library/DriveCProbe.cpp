// Prints what "c:\going32\govcapi.dll" names for this program wherever its file lies, whether
// that is a file, and whether it loads (after its library probe, as the program loads it) with
// both entries bound. With --delete-self the program first removes its own file, as an
// uninstall or an upgrade may do under a running program.
#include "platform/library/Library.h"
#include "platform/library/posix/DriveC.h"

#include <cstdio>
#include <filesystem>
#include <string_view>

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "--delete-self") {
        std::error_code error;
        if (!std::filesystem::remove(std::filesystem::read_symlink("/proc/self/exe"), error))
            return 2;
    }
    const char* module = "c:\\going32\\govcapi.dll";
    std::printf("path %s\n", LocalPath(module).c_str());
    std::printf("exists %d\n", FileExists(module) ? 1 : 0);
    // As the program loads it: only once its probe has loaded it.
    HMODULE library = LibraryLoadsInProbe(module, {"GOIME_stopSpeech", "GOIME_speechText"})
                          ? LoadLibraryA(module)
                          : nullptr;
    const bool bound = library != nullptr &&
                       GetProcAddress(library, "GOIME_stopSpeech") != nullptr &&
                       GetProcAddress(library, "GOIME_speechText") != nullptr;
    std::printf("loads %d\n", bound ? 1 : 0);
    if (library != nullptr)
        FreeLibrary(library);
    return 0;
}
