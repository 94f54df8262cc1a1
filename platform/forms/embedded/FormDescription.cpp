// Form descriptions compiled into the program as the trees the build parsed.
#include "platform/forms/FormDescription.h"

#include "platform/forms/Exception.h"
#include "platform/forms/embedded/EmbeddedForms.h"

#include <map>
#include <string>

namespace {

std::map<std::string, TFormData, std::less<>>& Registry() {
    static std::map<std::string, TFormData, std::less<>> forms;
    return forms;
}

} // namespace

bool RegisterEmbeddedForm(std::string_view className, const TFormData& data) {
    Registry()[std::string(className)] = data;
    return true;
}

TFormObject FormDescription(std::string_view className) {
    auto it = Registry().find(className);
    if (it == Registry().end())
        throw Exception("no form description for " + std::string(className));
    return BuildFormTree(it->second);
}
