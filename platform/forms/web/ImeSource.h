// A page has no input method by the names the program looks for: the list is empty.
#pragma once

#include "platform/forms/Screen.h"

class TWebImeSource : public IImeSource {
public:
    std::vector<std::string> InstalledImes() override { return {}; }
    void Activate(const std::string&, TImeMode, TForm&) override {}
};
