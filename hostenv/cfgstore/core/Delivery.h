// Writing a parameter into GetParamValue's outputs.
#pragma once

#include <cstdint>

#include "hostenv/cfgstore/core/ParameterLine.h"

namespace cfgstore {

// *intValue receives the integer when the parameter has one (otherwise it is left alone);
// text receives the text as a pstr cut to textMax characters and to 255, an empty pstr when
// textMax is 0 or less.  A null output is skipped.
void DeliverParameter(const ParameterValue& value, std::int32_t* intValue, std::uint8_t* text,
                      std::int32_t textMax);

}  // namespace cfgstore
