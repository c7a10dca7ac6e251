// Reads the whole byte stream of a file or standard input, up to a fixed size.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace slipview {

constexpr std::size_t kMaxInputBytes = 16u * 1024u * 1024u;

// Reads all of stream into bytes.  False with error set when it cannot be read or holds more
// than maxBytes (then reading stops at maxBytes + 1 bytes, so memory stays bounded).
bool ReadStream(std::FILE* stream, const std::string& name, std::size_t maxBytes, std::string& bytes,
                std::string& error);

// Reads the file at path, or standard input for "-".
bool ReadInput(const std::string& path, std::size_t maxBytes, std::string& bytes, std::string& error);

}  // namespace slipview
