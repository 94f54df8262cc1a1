// Linked into every test that starts the form layer's backend: shuts it down after the last test,
// while the backend's own static objects still exist.
#include "platform/forms/Application.h"

#include <gtest/gtest.h>

namespace {

class FormsEnvironment : public ::testing::Environment {
public:
    void TearDown() override { Application.Finalize(); }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new FormsEnvironment);

} // namespace
