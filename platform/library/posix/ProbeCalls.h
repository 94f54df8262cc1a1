// The calls the probe makes of a library's entries, once it has looked them up: the ones the
// program itself makes first, with nothing to do. The only libraries the program loads are voice
// modules, so the probe knows their two entries; it stops, speaks an empty text (which says
// nothing) and stops again, as a module's first use does at the welcome. A module that faults or
// hangs there then kills or hangs the probe instead of the program (an exception from an entry
// does not: the program handles those). An entry it does not know is only looked up.
#pragma once

#include <string_view>
#include <vector>

struct TProbeEntry {
    std::string_view name;
    void* address; // null: missing
};

void MakeProbeCalls(const std::vector<TProbeEntry>& entries);
