// Log lines into a caller's buffer.
#include "hostenv/modreg/core/LogBuffer.h"

#include <cstring>

namespace modreg {

std::int32_t WriteLogLines(const std::vector<std::string>& lines, char* buffer, std::int32_t size)
{
    if (buffer == nullptr || size < 1)
        return 0;
    // From the newest line back, as many as fit with the closing zero.
    std::size_t room = static_cast<std::size_t>(size) - 1;
    std::size_t first = lines.size();
    while (first > 0 && lines[first - 1].size() + 1 <= room) {
        room -= lines[first - 1].size() + 1;
        --first;
    }
    char* out = buffer;
    for (std::size_t i = first; i < lines.size(); ++i) {
        std::memcpy(out, lines[i].data(), lines[i].size());
        out += lines[i].size();
        *out++ = '\n';
    }
    *out = '\0';
    return static_cast<std::int32_t>(lines.size() - first);
}

}  // namespace modreg
