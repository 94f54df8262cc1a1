// Screen.Imes: the source's names sorted by their bytes without repeats, read once; SetIme
// reaches the source with the form's name and mode.
#include "platform/forms/Screen.h"

#include "platform/forms/Form.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Screen owns the source, so the fake records through pointers into the fixture, where the tests
// can still read the results after the source is replaced.
struct FakeImes : IImeSource {
    std::vector<std::string> names;
    int* reads;
    std::vector<std::string>* activations;
    FakeImes(std::vector<std::string> n, int* r, std::vector<std::string>* a)
        : names(std::move(n)), reads(r), activations(a) {}
    std::vector<std::string> InstalledImes() override {
        ++*reads;
        return names;
    }
    void Activate(const std::string& name, TImeMode mode, TForm&) override {
        activations->push_back(name + (mode == TImeMode::imOpen ? " open" : " other"));
    }
};

struct ScreenTest : ::testing::Test {
    int reads = 0;
    std::vector<std::string> activations;
    // Screen outlives the fixture. Without this it would keep a source whose pointers lead to
    // destroyed members.
    void TearDown() override { Screen.SetImeSource(nullptr); }
    void Install(std::vector<std::string> names) {
        Screen.SetImeSource(std::make_unique<FakeImes>(std::move(names), &reads, &activations));
    }
};

TEST_F(ScreenTest, ListsSortedWithoutRepeatsReadOnce) {
    Install({"\xA6\xDB\xB5\x4D", "Bopomofo", "\xA4\xA4", "Bopomofo", "Array"});
    // Bytes compare as unsigned, so ASCII names come before those starting with A4 or A6, and the
    // second Bopomofo is dropped.
    EXPECT_EQ(Screen.Imes(),
              (std::vector<std::string>{"Array", "Bopomofo", "\xA4\xA4", "\xA6\xDB\xB5\x4D"}));
    Screen.Imes();
    // Two calls, one read: the list is kept. Installing another source must discard it, as the
    // next lines check.
    EXPECT_EQ(reads, 1);
    Install({"Z"});
    EXPECT_EQ(Screen.Imes(), (std::vector<std::string>{"Z"}));
}

TEST_F(ScreenTest, TheBackendListIsEmptyWhereNoneExist) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows lists the installed keyboard layouts";
#else
    EXPECT_TRUE(Screen.Imes().empty());
#endif
}

TEST_F(ScreenTest, SetImeActivatesTheFormsInputMethod) {
    Install({"X"});
    // Without an owner the form must be freed by hand.
    TForm* form = new TForm(nullptr);
    form->SetImeName("X");
    form->SetImeMode(TImeMode::imOpen);
    form->SetIme();
    EXPECT_EQ(activations, (std::vector<std::string>{"X open"}));
    form->Free();
}

} // namespace
