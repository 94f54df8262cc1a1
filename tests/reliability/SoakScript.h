// A long, repeatable session of a child at the window: mostly ticks, with direction changes,
// pauses and Enters in both boxes, drawn from a fixed seed. Each step says what to do and what
// the window must show afterwards, from the counter model alone.
#pragma once

#include "tests/reliability/CounterModel.h"

#include <cstdint>
#include <random>
#include <string>

struct TBoxText {
    const char* Text; // what a child might leave in a box of 3 bytes
    std::int64_t Value;
};

// Texts and the numbers they stand for; anything that is not a number counts as 0.
inline constexpr TBoxText kBoxTexts[] = {
    {"1", 1},     {"0", 0},     {"7", 7},     {"50", 50},      {"51", 51},       {"77", 77},
    {"99", 99},   {"100", 100}, {"150", 150}, {"999", 999},    {"-7", -7},       {"-20", -20},
    {"-99", -99}, {"+9", 9},    {" 5", 5},    {"007", 7},      {"$1F", 31},      {"x10", 16},
    {"0x7", 7},   {"$FF", 255}, {"abc", 0},   {"", 0},         {" ", 0},         {"1 ", 0},
    {"-", 0},     {"$", 0},     {"1.5", 0},   {"\xA4\x51", 0}, {"2\xA4\x51", 0},
};

enum class TSoakOp {
    Tick,      // the timer fires while counting
    StrayTick, // the timer's entry is called while paused: nothing may happen
    ClickCount,
    ClickCCount,
    ClickStop,
    TypeStart, // a new text in a box, without Enter
    TypeStep,
    EnterStart,
    EnterStep,
};

struct TSoakStep {
    TSoakOp Op = TSoakOp::Tick;
    std::string Text;       // TypeStart, TypeStep: the box's new text
    std::int64_t Shown = 0; // Tick: the number now on screen
    std::string BoxAfter;   // EnterStart, EnterStep: what the box holds afterwards
};

class TSoakScript {
public:
    explicit TSoakScript(std::uint32_t seed) : random_(seed) {}

    bool Running() const { return running_; }
    const TCounterModel& Model() const { return model_; }

    TSoakStep Next() {
        TSoakStep step;
        unsigned roll = random_() % 1000;
        if (roll < 900 && running_)
            step.Op = TSoakOp::Tick;
        else if (roll < 900)
            step.Op = roll % 3 == 0   ? TSoakOp::StrayTick
                      : roll % 3 == 1 ? TSoakOp::ClickCount
                                      : TSoakOp::ClickCCount;
        else if (roll < 920)
            step.Op = TSoakOp::ClickCount;
        else if (roll < 940)
            step.Op = TSoakOp::ClickCCount;
        else if (roll < 955)
            step.Op = TSoakOp::ClickStop;
        else if (roll < 970)
            step.Op = TSoakOp::TypeStart;
        else if (roll < 980)
            step.Op = TSoakOp::TypeStep;
        else if (roll < 990)
            step.Op = TSoakOp::EnterStart;
        else
            step.Op = TSoakOp::EnterStep;

        switch (step.Op) {
        case TSoakOp::Tick:
            step.Shown = model_.Tick();
            break;
        case TSoakOp::ClickCount:
        case TSoakOp::ClickCCount:
            model_.Downward = step.Op == TSoakOp::ClickCCount;
            running_ = true;
            break;
        case TSoakOp::StrayTick:
            break;
        case TSoakOp::ClickStop:
            running_ = false;
            break;
        case TSoakOp::TypeStart:
        case TSoakOp::TypeStep: {
            const TBoxText& text = kBoxTexts[random_() % std::size(kBoxTexts)];
            step.Text = text.Text;
            (step.Op == TSoakOp::TypeStart ? start_ : step_) = text;
            break;
        }
        case TSoakOp::EnterStart: {
            std::int64_t start = model_.EnterStartNumber(start_.Value);
            step.BoxAfter = std::to_string(start);
            start_ = {nullptr, start};
            break;
        }
        case TSoakOp::EnterStep: {
            std::int64_t s = model_.EnterStep(step_.Value, start_.Value);
            step.BoxAfter = std::to_string(s);
            step_ = {nullptr, s};
            break;
        }
        }
        return step;
    }

private:
    std::mt19937 random_;
    TCounterModel model_;
    bool running_ = false;
    TBoxText start_{"1", 1}; // the boxes' texts as the form description leaves them
    TBoxText step_{"1", 1};
};
