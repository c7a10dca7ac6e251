// The argument array of a formatted report: 8-byte elements of a value and a type tag.  Texts
// are stored inside the object as length-prefixed strings, so building the array allocates
// nothing; the object must outlive the report call and is neither copied nor moved.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "abi/PString.h"
#include "abi/faultlib32.h"

namespace diagnostics {

class FmtArgs {
public:
    static constexpr int kCapacity = 8;

    // Written out, so that FmtArgs() does not zero the 2 KB of texts first.
    FmtArgs() {}
    FmtArgs(const FmtArgs&) = delete;
    FmtArgs& operator=(const FmtArgs&) = delete;

    // Appends a 32-bit integer (tag 0).  Arguments beyond the capacity are dropped.
    FmtArgs& Int(std::int32_t value)
    {
        if (Count < kCapacity)
            Args[Count++] = FmtArg{static_cast<AbiAddress>(static_cast<std::uint32_t>(value)), kFmtTagInt, {0, 0, 0}};
        return *this;
    }

    // Appends a text (tag 4), cut to 255 characters.
    FmtArgs& Str(std::string_view text)
    {
        if (Count < kCapacity) {
            std::uint8_t* slot = Texts[Count].data();
            StorePString(slot, text);
            Args[Count++] = FmtArg{reinterpret_cast<AbiAddress>(slot), kFmtTagPString, {0, 0, 0}};
        }
        return *this;
    }

    const FmtArg* Data() const { return Args.data(); }
    // Index of the last element, -1 for none.
    std::int32_t LastIndex() const { return Count - 1; }
    int Size() const { return Count; }

private:
    std::array<FmtArg, kCapacity> Args{};
    std::array<std::array<std::uint8_t, kPStringBufferSize>, kCapacity> Texts;
    int Count = 0;
};

}  // namespace diagnostics
