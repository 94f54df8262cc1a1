// A reference of the library holding this code to itself: while held, an unload by its host
// leaves it loaded, so that a thread of its own still at work never runs unmapped code.
#pragma once

class TSelfReference {
public:
    TSelfReference() = default;
    TSelfReference(const TSelfReference&) = delete;
    TSelfReference& operator=(const TSelfReference&) = delete;
    // Left as it is: at the process's end the library is not unloaded anyway.
    ~TSelfReference() = default;

    // Takes the reference (once) or lets go of it; work of the dynamic loader. Letting go never
    // unloads, as long as the host still holds its own reference.
    void Hold(bool held);

private:
    void* handle_ = nullptr;
};
