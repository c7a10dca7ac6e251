// A host library's own text files on Windows: their stamps and their contents.  Windows code
// only.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "hostenv/common/WatchedFile.h"

namespace hostenv::win32 {

class TextFiles : public FileAccess {
public:
    // A file larger than maxBytes reads as unreadable.
    explicit TextFiles(std::uint64_t maxBytes = std::numeric_limits<std::uint64_t>::max()) : maxBytes_(maxBytes) {}

    FileStamp Stamp(const std::string& path) override;
    std::optional<std::string> Read(const std::string& path) override;

private:
    std::uint64_t maxBytes_;
};

}  // namespace hostenv::win32
