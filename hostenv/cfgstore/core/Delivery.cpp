// Writing a parameter into the caller's outputs.
#include "hostenv/cfgstore/core/Delivery.h"

#include "abi/PString.h"

namespace cfgstore {

void DeliverParameter(const ParameterValue& value, std::int32_t* intValue, std::uint8_t* text,
                      std::int32_t textMax)
{
    if (intValue != nullptr && value.HasInt)
        *intValue = value.Int;
    if (text != nullptr)
        StorePString(text, value.Text, textMax <= 0 ? 0 : static_cast<std::size_t>(textMax));
}

}  // namespace cfgstore
