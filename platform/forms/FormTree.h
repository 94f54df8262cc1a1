// A parsed form description: its objects, each with its properties and nested objects, and the
// line each came from, so that applying it can name the line of a fault.
#pragma once

#include "platform/forms/PropertyValue.h"

#include <string>
#include <vector>

struct TFormProperty {
    std::string Name; // dotted names stay whole: "Font.Name"
    TPropertyValue Value;
    int Line = 0;
};

struct TFormObject {
    std::string Name;
    std::string ClassName;
    int Line = 0;
    std::vector<TFormProperty> Properties;
    std::vector<TFormObject> Children;
};
