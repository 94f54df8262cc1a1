// speaking-program MODULE: loads a voice module, has it read "一" twice, a start-up apart, and
// exits 0 once it has had time to bring its synthesiser in; a module that ends the process on
// the way ends it first.
#include <chrono>
#include <cstdio>
#include <dlfcn.h>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
        return 1;
    using TSpeechText = void (*)(const char*);
    auto* speechText = reinterpret_cast<TSpeechText>(dlsym(module, "GOIME_speechText"));
    if (speechText == nullptr)
        return 1;
    // "一" in code page 950; the second reading comes after the module's wait between start-ups.
    for (int reading = 0; reading < 2; ++reading) {
        speechText("\xA4\x40");
        std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    }
    std::puts("alive");
    std::fflush(stdout);
    // Not through exit: the module is left loaded, as a program that ends while it speaks.
    _exit(0);
}
