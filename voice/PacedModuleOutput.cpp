// The benchmarks' voice module speaks on a silent output that keeps real-time pace.
#include "voice/ModuleOutput.h"
#include "voice/PacedNullOutput.h"

std::unique_ptr<TAudioOutput> MakeModuleOutput() {
    return std::make_unique<TPacedNullOutput>();
}
