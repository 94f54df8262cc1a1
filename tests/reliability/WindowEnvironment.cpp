// Ends the form layer's backend after the last test, as the program does after its message loop,
// so that a leak checker sees everything the window layer took given back.
#include "platform/forms/Application.h"

#include <gtest/gtest.h>

namespace {

class TWindowEnvironment : public testing::Environment {
public:
    void TearDown() override { Application.Finalize(); }
};

[[maybe_unused]] testing::Environment* const kEnvironment =
    testing::AddGlobalTestEnvironment(new TWindowEnvironment);

} // namespace
