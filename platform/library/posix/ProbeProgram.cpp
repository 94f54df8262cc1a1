// lintuvo-probe FILE [ENTRY...]: loads a library file in a fresh process of its own, looks up
// the entries, unloads it and exits 0; 1 when the file does not load. A damaged file kills or
// hangs this process instead of the program that asked (LibraryProbe.h).
#include <dlfcn.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2)
        _exit(2);
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        _exit(1);
    // A missing entry is the caller's to judge; what counts here is that looking it up walks
    // the file's hash and symbol tables without a fault.
    for (int i = 2; i < argc; ++i)
        static_cast<void>(dlsym(library, argv[i]));
    // The program unloads the library when it closes, and ends: the library's destructors and
    // finalisers run here first, at dlclose, or at exit for a library that stays resident (as
    // one with unique symbols does), so a plain return rather than _exit. The sanitizers' leak
    // check, which would judge a leak rather than damage, is off in the probe (LibraryProbe.cpp).
    if (dlclose(library) != 0)
        _exit(1);
    return 0;
}
