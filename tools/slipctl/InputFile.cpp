// Reading the print input.
#include "tools/slipctl/InputFile.h"

#include <cstdio>
#include <memory>

namespace slipctl {
namespace {

// Reads a whole print input into memory under a byte limit. ReadInput first checks the size of a
// named file, then counts again while reading, because the size can be unknown and standard input
// is not measured at all. Either check words its refusal through TooLarge.
std::string TooLarge(const std::string& name, const std::string& size, std::size_t maxBytes)
{
    return name + " holds " + size + " bytes; slipctl prints at most " + std::to_string(maxBytes) + " bytes (" +
           std::to_string(maxBytes / (1024 * 1024)) + " MiB) at a time: split it";
}

// The size of an open file, -1 when the system cannot tell (a pipe, or above 2 GiB here).
long FileSize(std::FILE* file)
{
    if (std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    const long size = std::ftell(file);
    // Back to the start, or the reading that follows would begin at the end and find nothing.
    if (std::fseek(file, 0, SEEK_SET) != 0)
        return -1;
    return size;
}

}  // namespace

bool ReadInput(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>* bytes, std::string* error)
{
    const bool standardInput = path == "-";
    const std::string name = standardInput ? std::string("standard input") : path;
    // Stays null for standard input, so fclose is not run on a stream this function did not open.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> owned(standardInput ? nullptr : std::fopen(path.c_str(), "rb"),
                                                          &std::fclose);
    std::FILE* file = standardInput ? stdin : owned.get();
    if (file == nullptr) {
        *error = "cannot open " + path;
        return false;
    }
    bytes->clear();
    if (!standardInput) {
        const long size = FileSize(file);
        if (size > 0 && static_cast<unsigned long>(size) > maxBytes) {
            *error = TooLarge(name, std::to_string(size), maxBytes);
            return false;
        }
        if (size > 0)
            bytes->reserve(static_cast<std::size_t>(size));
    }
    std::uint8_t chunk[65536];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        // Tested before the chunk is appended, so bytes never grows past maxBytes: with a limit of
        // 100000, a first full chunk of 65536 fits and a second is refused.
        if (bytes->size() + n > maxBytes) {
            bytes->clear();
            bytes->shrink_to_fit();
            *error = TooLarge(name, "more than " + std::to_string(maxBytes), maxBytes);
            return false;
        }
        bytes->insert(bytes->end(), chunk, chunk + n);
    }
    // fread gives 0 at the end and on an error alike; only ferror tells them apart.
    if (std::ferror(file)) {
        *error = "cannot read " + name;
        return false;
    }
    return true;
}

}  // namespace slipctl
