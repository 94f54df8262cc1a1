// The audio output that the voice module speaks on; each build of the module links one maker.
#pragma once

#include "voice/AudioOutput.h"

#include <memory>

std::unique_ptr<TAudioOutput> MakeModuleOutput();
