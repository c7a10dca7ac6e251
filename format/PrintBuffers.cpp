// The print chunk queue.
#include "format/PrintBuffers.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace format {

tChunkView tPrintBuffers::Chunk(std::size_t index) const
{
    const std::size_t at = FirstIndex + index;
    const std::int32_t start = at == 0 ? 0 : Spans[at - 1].End;
    return {Output.Data() + start, Spans[at].End - start, Spans[at].Mode};
}

void tPrintBuffers::AddChunk(std::string_view text, std::int32_t mode)
{
    if (text.empty())
        return;
    const std::size_t room = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() - Output.Size());
    if (text.size() > room)
        throw std::length_error("print chunk queue: more than 2 GB of output");
    CloseChunk(mode);
    Output.Append(reinterpret_cast<const std::uint8_t*>(text.data()), static_cast<std::int32_t>(text.size()));
    CloseChunk(mode);
}

void tPrintBuffers::CopyTo(std::uint8_t* destination) const
{
    const std::int32_t total = Total();
    if (total > 0)
        std::memcpy(destination, Bytes(), static_cast<std::size_t>(total));
}

bool tPrintBuffers::TakeFirst(const std::uint8_t*& data, std::int32_t& length, std::int32_t& mode)
{
    if (FirstIndex == Spans.size()) {
        data = nullptr;
        length = 0;
        return false;
    }
    const tChunkView first = Chunk(0);
    ++FirstIndex;
    data = first.Data;
    length = first.Length;
    mode = first.Mode;
    // Once every chunk is taken, the room is reused from the start (the bytes handed out stay
    // where they are until something is appended).
    if (FirstIndex == Spans.size() && Output.Size() == ClosedEnd()) {
        Spans.clear();
        FirstIndex = 0;
        Output.Clear();
    }
    return true;
}

void tPrintBuffers::Clear()
{
    Spans.clear();
    FirstIndex = 0;
    Output.Clear();
}

void tPrintBuffers::ClearAndRelease(std::size_t bytes)
{
    Clear();
    Output.ReleaseAbove(bytes);
    if (Spans.capacity() * sizeof(tSpan) > bytes)
        std::vector<tSpan>().swap(Spans);
}

}  // namespace format
