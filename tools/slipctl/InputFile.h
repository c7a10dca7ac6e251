// Reads the whole print input, a file or standard input for "-", refusing one too large to
// hold before reading it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace slipctl {

// The most slipctl prints in one call of the driver.
constexpr std::size_t kMaxPrintBytes = 64u * 1024u * 1024u;

// False with *error set when the input cannot be read or holds more than maxBytes (a file is
// refused by its size, before anything is read; standard input once maxBytes + 1 bytes came).
// Standard input must be in binary mode.
bool ReadInput(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>* bytes, std::string* error);

}  // namespace slipctl
