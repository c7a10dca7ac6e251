// The print chunk queue.
#include "format/PrintBuffers.h"

#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

namespace format {

tChunkRange tPrintBuffers::Chunks() const
{
    const tPrintChunk* base = List.data();
    return {base + FirstIndex, base + List.size()};
}

void tPrintBuffers::AddChunk(std::string text, std::int32_t mode)
{
    if (text.empty())
        return;
    const std::size_t room = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() - TotalBytes);
    if (text.size() > room)
        throw std::length_error("print chunk queue: more than 2 GB of output");
    const auto length = static_cast<std::int32_t>(text.size());
    List.push_back(tPrintChunk{std::move(text), mode});
    TotalBytes += length;
}

void tPrintBuffers::CopyTo(std::uint8_t* destination) const
{
    for (const tPrintChunk& chunk : Chunks()) {
        std::memcpy(destination, chunk.Text.data(), chunk.Text.size());
        destination += chunk.Text.size();
    }
}

bool tPrintBuffers::TakeFirst(std::string& text, std::int32_t& mode)
{
    if (FirstIndex == List.size()) {
        text.clear();
        return false;
    }
    tPrintChunk& first = List[FirstIndex++];
    mode = first.Mode;
    text = std::move(first.Text);
    first.Text = std::string();
    TotalBytes -= static_cast<std::int32_t>(text.size());
    if (FirstIndex == List.size()) {
        List.clear();
        FirstIndex = 0;
    }
    return true;
}

}  // namespace format
