// Gathers the DLL's start configuration from the host executable's folder, the settings file
// and the environment.  Windows code only.
#pragma once

#include "hostenv/faultlib32/core/Configuration.h"

namespace faultlib::dll {

// Environment variables the DLL reads.
constexpr const char* kSettingsPathVariable = "FAULTLIB32_INI";  // settings file instead of the default
constexpr const char* kErrorFileVariable = "FAULTLIB32_LOG";     // error file over the settings ("" = none)

// Settings files above this size are not read.
constexpr long long kMaxSettingsFileSize = 1024 * 1024;

// Reads the settings file (FAULTLIB32_INI, else faultlib32.ini beside the host executable) and
// FAULTLIB32_LOG; anything missing keeps its default.
core::Configuration LoadConfiguration() noexcept;

}  // namespace faultlib::dll
