#include "tools/slipctl/InputFile.h"

#include <cstdio>
#include <memory>

namespace slipctl {

bool ReadInput(const std::string& path, std::vector<std::uint8_t>* bytes, std::string* error)
{
    const bool standardInput = path == "-";
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> owned(standardInput ? nullptr : std::fopen(path.c_str(), "rb"),
                                                          &std::fclose);
    std::FILE* file = standardInput ? stdin : owned.get();
    if (file == nullptr) {
        *error = "cannot open " + path;
        return false;
    }
    bytes->clear();
    std::uint8_t chunk[65536];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes->insert(bytes->end(), chunk, chunk + n);
    if (std::ferror(file)) {
        *error = "cannot read " + (standardInput ? std::string("standard input") : path);
        return false;
    }
    return true;
}

}  // namespace slipctl
