// Screen.Imes: whatever the source lists, sorted and without repeats, read once.
#include "platform/forms/Screen.h"

#include "platform/forms/Backend.h"

#include <algorithm>

// Caches the sorted input method names and passes activation on to a source, which is created
// through the backend on first need. SetImeSource drops the cache together with the old source, so
// the next Imes call reads the new one.
TScreen Screen;

TScreen::TScreen() = default;
TScreen::~TScreen() = default;

IImeSource& TScreen::Source() {
    if (!source_)
        source_ = CreateImeSource();
    return *source_;
}

const std::vector<std::string>& TScreen::Imes() {
    if (!imesRead_) {
        imes_ = Source().InstalledImes();
        std::sort(imes_.begin(), imes_.end());
        // std::unique removes only neighbouring repeats, hence the sort first: B, A, B becomes A,
        // B, B and then A, B.
        imes_.erase(std::unique(imes_.begin(), imes_.end()), imes_.end());
        // Set last, so that a source that throws is asked again on the next call.
        imesRead_ = true;
    }
    return imes_;
}

void TScreen::SetImeSource(std::unique_ptr<IImeSource> source) {
    source_ = std::move(source);
    imes_.clear();
    imesRead_ = false;
}

void TScreen::ActivateIme(const std::string& imeName, TImeMode mode, TForm& form) {
    Source().Activate(imeName, mode, form);
}
