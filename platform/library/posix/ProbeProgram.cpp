// lintuvo-probe [--file DEVICE:INODE] FILE [ENTRY...]: loads a library file in a fresh process of
// its own, looks up the entries, calls those it knows harmlessly, unloads it and exits 0; 1 when
// the file does not load, or is not the file of that identity (as LoadedFileIdentity gives it).
// A damaged file kills or hangs this process instead of the program that asked (LibraryProbe.h).
#include "platform/library/posix/LoadedFile.h"
#include "platform/library/posix/ProbeCalls.h"

#include <dlfcn.h>
#include <string_view>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    int first = 1;
    std::string_view identity;
    if (argc > 2 && std::string_view(argv[1]) == "--file") {
        identity = argv[2];
        first = 3;
    }
    if (argc <= first)
        _exit(2);
    void* library = dlopen(argv[first], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        _exit(1);
    // The very file the program opened, not one put in its name's place since.
    if (!identity.empty() && LoadedFileIdentity(library) != identity)
        _exit(1);
    // A missing entry is the caller's to judge; what counts here is that looking it up walks
    // the file's hash and symbol tables without a fault.
    std::vector<TProbeEntry> entries;
    for (int i = first + 1; i < argc; ++i)
        entries.push_back({argv[i], dlsym(library, argv[i])});
    MakeProbeCalls(entries);
    // The program unloads the library when it closes, and ends: the library's destructors and
    // finalisers run here first, at dlclose, or at exit for a library that stays resident (as
    // one with unique symbols does), so a plain return rather than _exit. The sanitizers' leak
    // check, which would judge a leak rather than damage, is off in the probe (LibraryProbe.cpp).
    if (dlclose(library) != 0)
        _exit(1);
    return 0;
}
