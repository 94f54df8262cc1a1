// A shared library opened at run time and its functions looked up by name; closed with the object.
// Opening and closing are work of the dynamic loader: see voice/Speaker.cpp for where they run.
#pragma once

#include <utility>

class TSharedLibrary {
public:
    TSharedLibrary() = default;
    TSharedLibrary(const TSharedLibrary&) = delete;
    TSharedLibrary& operator=(const TSharedLibrary&) = delete;
    ~TSharedLibrary() { Close(); }

    // False when it does not load; true at once when already open. A resident library stays in
    // the process after Close, to the process's end.
    bool Open(const char* soname, bool resident = false);
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }
    // Whether a library of that name was in the process already, brought in by someone else.
    static bool IsInProcess(const char* soname);

    // Sets `function` to the library's function of that name; false (and null) when it lacks it.
    template <class TFunction> bool Resolve(TFunction& function, const char* name) const {
        function = reinterpret_cast<TFunction>(Find(name));
        return function != nullptr;
    }

private:
    void* Find(const char* name) const;

    void* handle_ = nullptr;
};
