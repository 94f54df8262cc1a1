// Application: the one guard that event handlers run under, and the forms it owns.
#include "platform/forms/Application.h"

#include "platform/forms/Form.h"
#include "platform/forms/Panel.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Runs handlers that throw and forms that open, close and die, and checks the order of what they
// leave behind. The fixture hooks the global Application so that each exception reaching its guard
// adds its message to reported; forms write their events to a log owned by the test. The hook
// captures the fixture, so TearDown must clear it before the fixture is gone.
struct ApplicationTest : ::testing::Test {
    std::vector<std::string> reported;

    void SetUp() override {
        Application.OnException = [this](TObject*, const Exception& e) {
            reported.push_back(e.Message());
        };
    }
    void TearDown() override { Application.OnException = nullptr; }
};

// Click returns normally although the handler throws. Message bytes outside ASCII arrive
// unchanged, and a standard exception is reported by its what() text.
TEST_F(ApplicationTest, AHandlerThatThrowsIsReportedAndTheProgramGoesOn) {
    TPanel panel(nullptr);
    int after = 0;
    panel.OnClick = [](TObject*) { throw Exception("\xA5\xBF failed"); };
    panel.Click();
    panel.OnClick = [](TObject*) { throw std::runtime_error("out of range"); };
    panel.Click();
    panel.OnClick = [&after](TObject*) { ++after; };
    panel.Click();
    EXPECT_EQ(reported, (std::vector<std::string>{"\xA5\xBF failed", "out of range"}));
    EXPECT_EQ(after, 1);
}

// A thrown value that is no exception object gets a fixed message.
TEST_F(ApplicationTest, HandleEventSaysWhetherTheHandlerThrew) {
    EXPECT_TRUE(Application.HandleEvent([] {}));
    EXPECT_FALSE(Application.HandleEvent([] { throw 42; }));
    EXPECT_EQ(reported, (std::vector<std::string>{"unknown exception"}));
}

struct TEventForm : TForm {
    // Held by reference, so the log must outlive the form, whose destruction still writes to it.
    std::vector<std::string>& events;
    bool allowClose = true;
    explicit TEventForm(TComponent* owner, std::vector<std::string>& log)
        : TForm(owner), events(log) {
        OnCreate = [this](TObject*) { events.push_back("create"); };
        OnShow = [this](TObject*) { events.push_back("show"); };
        OnCloseQuery = [this](TObject*, bool& canClose) {
            events.push_back("closequery");
            canClose = allowClose;
        };
        OnDestroy = [this](TObject*) { events.push_back("destroy"); };
    }
};

// Close asks the query and hides the form without destroying it; the destroy event comes only with
// Free.
TEST_F(ApplicationTest, FormsLiveFromCreateToDestroyInOrder) {
    std::vector<std::string> events;
    TForm* form = new TEventForm(&Application, events);
    form->AfterConstruction();
    form->Show();
    form->Show(); // already showing: no second OnShow
    form->Close();
    EXPECT_FALSE(form->Showing());
    form->Free();
    EXPECT_EQ(events, (std::vector<std::string>{"create", "show", "closequery", "destroy"}));
}

TEST_F(ApplicationTest, CloseQueryCanKeepTheFormOpen) {
    std::vector<std::string> events;
    auto* form = new TEventForm(&Application, events);
    form->allowClose = false;
    form->Show();
    form->Close();
    EXPECT_TRUE(form->Showing());
    // This handler leaves canClose alone, so it is the exception that keeps the form open.
    form->OnCloseQuery = [](TObject*, bool&) { throw Exception("refused"); };
    form->Close();
    EXPECT_TRUE(form->Showing()); // a failing query keeps it open too
    EXPECT_EQ(reported, (std::vector<std::string>{"refused"}));
    form->Free();
}

TEST_F(ApplicationTest, AnOwnerFreesItsComponentsWithItself) {
    std::vector<std::string> events;
    auto* owner = new TEventForm(nullptr, events);
    auto* inner = new TEventForm(owner, events);
    // Replaces the inner form's handler so that the two entries can be told apart. The owner's own
    // event comes first, then its component goes; freeing inner here as well would destroy it
    // twice.
    inner->OnDestroy = [&events](TObject*) { events.push_back("inner destroy"); };
    EXPECT_EQ(owner->ComponentCount(), 1);
    EXPECT_EQ(owner->Components(0), inner);
    owner->Free();
    EXPECT_EQ(events, (std::vector<std::string>{"destroy", "inner destroy"}));
}

} // namespace
