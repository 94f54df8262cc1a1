// The text alignment identifiers of the form description.
#pragma once

#include "platform/forms/Peers.h"
#include "platform/forms/PropertyValue.h"

// Maps the three alignment identifiers to TAlignment through AsEnum, so that taCenter in a form
// description becomes TAlignment::taCenter.
inline TAlignment AlignmentValue(const TPropertyValue& value) {
    return value.AsEnum<TAlignment>({{"taLeftJustify", TAlignment::taLeftJustify},
                                     {"taRightJustify", TAlignment::taRightJustify},
                                     {"taCenter", TAlignment::taCenter}});
}
