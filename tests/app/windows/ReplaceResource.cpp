// Replaces one RCDATA resource of an executable with a file's bytes, through the system's own
// resource updating: a copy of the program with a broken form description, for the tests.
// Usage: ReplaceResource EXE NAME LANGUAGE FILE   (LANGUAGE: a number, 1028 for 0x0404)
#include "platform/Windows.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: ReplaceResource EXE NAME LANGUAGE FILE\n");
        return 2;
    }
    std::ifstream file(argv[4], std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (!file && !file.eof()) {
        std::fprintf(stderr, "ReplaceResource: cannot read %s\n", argv[4]);
        return 1;
    }
    HANDLE update = ::BeginUpdateResourceA(argv[1], FALSE);
    auto language = static_cast<WORD>(std::strtoul(argv[3], nullptr, 0));
    if (!update ||
        !::UpdateResourceA(update, MAKEINTRESOURCEA(10), argv[2], language, bytes.data(),
                           static_cast<DWORD>(bytes.size())) ||
        !::EndUpdateResourceW(update, FALSE)) {
        std::fprintf(stderr, "ReplaceResource: cannot update %s: error %lu\n", argv[1],
                     ::GetLastError());
        return 1;
    }
    return 0;
}
