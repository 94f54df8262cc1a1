// The C++ source that holds a parsed form description as constant data (FormTreeData.h) and
// registers it under its form class.
#pragma once

#include "platform/forms/FormTree.h"

#include <string>
#include <string_view>

// `fileName` is the description's file, named in the source's first comment.
std::string FormTreeSource(const TFormObject& root, std::string_view className,
                           std::string_view fileName);
