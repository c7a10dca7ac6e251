// libFuzzer target: DecodeHexText on any text.  Each value takes at least two characters
// (or the last one), and the bytes decoded, written back as "XX " text, decode to themselves.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "format/Commands.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string bytes = format::DecodeHexText(text);
    if (bytes.size() > (size + 1) / 2) {
        std::fprintf(stderr, "hex text fuzzer: %zu bytes from %zu characters\n", bytes.size(), size);
        std::abort();
    }
    std::string written;
    for (const char b : bytes) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X ", static_cast<unsigned>(static_cast<unsigned char>(b)));
        written += hex;
    }
    if (format::DecodeHexText(written) != bytes) {
        std::fprintf(stderr, "hex text fuzzer: \"%s\" does not decode to its own bytes\n", written.c_str());
        std::abort();
    }
    return 0;
}
