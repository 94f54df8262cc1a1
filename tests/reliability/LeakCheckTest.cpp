// Shows that LeakSanitizer really watches the sanitizer build's tests: a child that loses memory
// on purpose must be failed by it at exit.
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

[[gnu::noinline]] void LoseMemory() {
    int* volatile lost = new int[64];
    lost[0] = 1;
    lost = nullptr;
}

TEST(LeakCheckTest, LostMemoryFailsTheRun) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            LoseMemory();
            std::exit(0);
        },
        testing::ExitedWithCode(1), "LeakSanitizer: detected memory leaks");
}

TEST(LeakCheckTest, NothingLostPassesTheRun) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            delete[] new int[64];
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
