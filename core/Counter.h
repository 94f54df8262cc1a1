// The counting state: which number comes next, by how much, and in which direction.
#pragma once

#include <cstdint>
#include <string_view>

class TCounter {
public:
    // The number shown by the last tick; after an Enter, the point the next tick moves away from.
    // Not bounded: an Enter in the step box carries the start box's text in unclamped.
    std::int32_t Number = 0;
    std::int32_t Step = 1; // always 1..50
    bool Downward = false;

    // Takes effect on the next tick, continuing from the number on screen.
    void SetDownward(bool downward);

    // Moves one step and wraps by a single 100: counting up 100 is followed by 1, counting down
    // 0 is followed by 99. Returns the new number.
    std::int32_t Tick();

    // Applies the step box (clamped to 1..50) and restarts from the start box's number, unclamped,
    // one step back so that the next tick lands on it. Returns the step to show in the step box.
    std::int32_t EnterStep(std::string_view stepText, std::string_view startText);

    // Restarts from the start box's number clamped to 0..100, one step back. Returns that number.
    std::int32_t EnterStartNumber(std::string_view startText);

private:
    void StartBefore(std::int32_t start);
};
