// SAPI 5's installed voices (the voice token category), as the module searches them.
#pragma once

#include "voice/sapi/Voice.h"

#include <memory>

// Needs COM initialised on the calling thread; the voices it opens belong to that thread.
std::unique_ptr<TVoiceTokens> MakeSapiVoiceTokens();
