// Form descriptions compiled into the program from their files' bytes.
#include "platform/forms/FormResource.h"

#include "platform/forms/Exception.h"
#include "platform/forms/embedded/EmbeddedForms.h"

#include <map>
#include <string>

namespace {

// Maps form class names to their description bytes. The map is a local static built on first use,
// so sources that register during start-up find it ready in whatever order their initializers run.
std::map<std::string, std::string_view, std::less<>>& Registry() {
    static std::map<std::string, std::string_view, std::less<>> forms;
    return forms;
}

} // namespace

bool RegisterEmbeddedForm(std::string_view className, std::string_view bytes) {
    // Registering a name again replaces the earlier entry.
    Registry()[std::string(className)] = bytes;
    return true;
}

std::string_view FormResource(std::string_view className) {
    // The transparent comparator std::less<> lets the string_view be looked up without building a
    // std::string.
    auto it = Registry().find(className);
    if (it == Registry().end())
        throw Exception("no form description for " + std::string(className));
    return it->second;
}
