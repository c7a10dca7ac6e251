// Length-prefixed strings ("pstr"): one length byte, then up to 255 bytes, in 256 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

constexpr std::size_t kPStringMax = 255;
constexpr std::size_t kPStringBufferSize = 256;

// Writes text into a 256-byte buffer as a pstr, cut to the limit (at most 255).
inline void StorePString(std::uint8_t* buffer, std::string_view text, std::size_t limit = kPStringMax)
{
    if (limit > kPStringMax)
        limit = kPStringMax;
    const std::size_t n = text.size() < limit ? text.size() : limit;
    buffer[0] = static_cast<std::uint8_t>(n);
    if (n != 0)
        std::memcpy(buffer + 1, text.data(), n);
}

// Reads a pstr; the length byte never reads past the 256 bytes of a pstr buffer.
inline std::string LoadPString(const std::uint8_t* buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer + 1), buffer[0]);
}

// A pstr held by value, for building arguments and records.
struct PString {
    std::uint8_t Bytes[kPStringBufferSize] = {};

    PString() = default;
    explicit PString(std::string_view text) { StorePString(Bytes, text); }
    std::string Text() const { return LoadPString(Bytes); }
    std::size_t Length() const { return Bytes[0]; }
};
