// Parameter access through the parameter library's GetParamValue.
#include "config/ParameterLibrary.h"

#include "abi/PString.h"
#include "config/Loader.h"
#include "config/ModuleRegistry.h"
#include "config/SelfName.h"
#include "diagnostics/ForeignCall.h"

namespace config {

cfgstore::GetParamValueFn ParameterLibrary::Entry()
{
    if (module_ == nullptr) {
        module_ = registry_.Load(cfgstore::kLibraryName, kParameterLibraryDescription, 0);
        if (module_ != nullptr)
            entry_ = FindEntryAs<cfgstore::GetParamValueFn>(module_, cfgstore::kGetParamValueName);
    }
    return entry_;
}

bool ParameterLibrary::Call(cfgstore::GetParamValueFn entry, std::int32_t set, std::int32_t number,
                            std::int32_t* value, std::uint8_t* text, std::int32_t max)
{
    const PString key(GetSelfFileName());
    return FromBool8(diagnostics::Foreign([&] { return entry(key.Bytes, set, number, value, text, max); }));
}

bool ParameterLibrary::GetInt(std::int32_t set, std::int32_t number, std::int32_t& value)
{
    const cfgstore::GetParamValueFn entry = Entry();
    if (entry == nullptr)
        return false;
    std::uint8_t scratchText[kPStringBufferSize] = {};
    return Call(entry, set, number, &value, scratchText, kScratchTextMax);
}

bool ParameterLibrary::GetText(std::int32_t set, std::int32_t number, std::uint8_t* text, std::int32_t max)
{
    const cfgstore::GetParamValueFn entry = Entry();
    if (entry == nullptr)
        return false;
    std::int32_t scratchValue = 0;
    return Call(entry, set, number, &scratchValue, text, max);
}

bool ParameterLibrary::GetPortBinding(std::int32_t set, std::uint8_t* libraryName, std::int32_t max,
                                      std::uint32_t& portWord)
{
    const cfgstore::GetParamValueFn entry = Entry();
    if (entry == nullptr)
        return false;
    // The library fills an int32; the port word is the same 32 bits read unsigned.
    return Call(entry, set, cfgstore::kPortBindingNumber, reinterpret_cast<std::int32_t*>(&portWord), libraryName, max);
}

void ParameterLibrary::Shutdown()
{
    // Both fields are cleared before Free(), so if that call raises, no stale handle or function
    // stays behind.
    const ModuleHandle module = module_;
    module_ = nullptr;
    entry_ = nullptr;
    if (module != nullptr)
        registry_.Free(module);
}

}  // namespace config
