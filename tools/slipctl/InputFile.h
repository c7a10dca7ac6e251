// Reads the whole print input: a file, or standard input for "-".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace slipctl {

// False with *error set when the input cannot be read.  Standard input must be in binary mode.
bool ReadInput(const std::string& path, std::vector<std::uint8_t>* bytes, std::string* error);

}  // namespace slipctl
