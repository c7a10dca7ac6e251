// What a device starts with before its model's settings (driver::TDevice::LoadSettings), for the
// code that must know it without a device: the model's tests, slipctl's reading of the settings.
#pragma once

#include <cstdint>

namespace format {

constexpr std::uint32_t kDefaultLineSpeed = 4800;
constexpr std::uint8_t kDefaultFeedLineCount = 8;

}  // namespace format
