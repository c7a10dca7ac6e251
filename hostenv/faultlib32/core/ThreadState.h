// The error library's state of one thread: its error information block, its last error and
// its bracket depths.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "abi/faultlib32.h"

namespace faultlib::core {

// Size of the error information block that GetErrorInfoSize answers.
constexpr std::int32_t kErrorInfoBlockSize = 512;
static_assert(kErrorInfoBlockSize >= kMinErrorInfoSize, "the block holds at least an ErrorInfo");

struct ThreadState {
    std::uint8_t Block[kErrorInfoBlockSize] = {};
    std::int32_t LastError = 0;
    std::int32_t ProtocolDepth = 0;
    // One name per open EnterNoOSMode bracket, innermost last (a null name is kept as "").
    std::vector<std::string> NoOSNames;

    ErrorInfo* Info() noexcept { return reinterpret_cast<ErrorInfo*>(Block); }

    // Back to the state of a thread that never called in.
    void Clear() noexcept;
};

}  // namespace faultlib::core
