// The installed voice module speaks on the sound card.
#include "voice/AlsaOutput.h"
#include "voice/ModuleOutput.h"

std::unique_ptr<TAudioOutput> MakeModuleOutput() {
    return std::make_unique<TAlsaOutput>();
}
