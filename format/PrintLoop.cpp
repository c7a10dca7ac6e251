// The print loop and the two ways a pass is handed over: as chunks and as one memory block.
#include "diagnostics/ErrorLibrary.h"
#include "format/FormatPass.h"
#include "format/SimplePrinter.h"

namespace format {

namespace {

// Empties a borrowed queue when the print ends, also when an exception passes, so that the
// next print starts from an empty queue.
class tEmptiedAtEnd {
public:
    explicit tEmptiedAtEnd(tPrintBuffers& queue) : Queue(queue) { Queue.Clear(); }
    ~tEmptiedAtEnd() { Queue.Clear(); }
    tEmptiedAtEnd(const tEmptiedAtEnd&) = delete;
    tEmptiedAtEnd& operator=(const tEmptiedAtEnd&) = delete;

private:
    tPrintBuffers& Queue;
};

}  // namespace

void TSimplePrinter::FormatBuffer(const std::uint8_t* data, std::int32_t size, tPrintBuffers& queue,
                                  std::int32_t& position, std::int32_t& pause)
{
    if (data == nullptr || size < 0)
        size = 0;
    const tBorrowed<tPassRoom> room(Room.Pass, Room.PassBorrowed);
    tFormatPass pass(*this, data, size, queue, *room);
    pass.Run(position, pause);
}

void TSimplePrinter::RenderToMemory(const std::uint8_t* data, std::int32_t size, tPrintBuffers& room,
                                    const std::uint8_t*& memory, std::int32_t& length, std::int32_t& position,
                                    std::int32_t& pause)
{
    room.Clear();
    FormatBuffer(data, size, room, position, pause);
    length = room.Total();
    memory = length > 0 ? room.Bytes() : nullptr;
}

bool TSimplePrinter::Print(const std::uint8_t* data, std::int32_t size)
{
    if (size < 0 || (data == nullptr && size > 0))
        return false;
    if (size == 0)
        return true;
    const tBorrowed<tPrintBuffers> queue(Room.Queue, Room.QueueBorrowed);
    const tEmptiedAtEnd emptied(*queue);
    return UsesEscapeOutput() ? PrintThroughChunks(data, size, *queue) : PrintThroughMemory(data, size, *queue);
}

TSimplePrinter::tCopyRoom::tCopyRoom(TSimplePrinter& printer, std::size_t size)
    : Printer(printer), Room(printer.Room.Copy, printer.Room.CopyBorrowed)
{
    Room->resize(size);
}

TSimplePrinter::tCopyRoom::~tCopyRoom()
{
    if (&*Room != &Printer.Room.Copy)
        return;
    if (Printer.Room.Copy.capacity() > kKeptCopyRoom)
        std::vector<std::uint8_t>().swap(Printer.Room.Copy);
    Printer.ReleaseFormatterRoomAbove(kKeptOutputRoom);
}

void TSimplePrinter::ReleaseFormatterRoomAbove(std::size_t bytes)
{
    if (!Room.QueueBorrowed)
        Room.Queue.ClearAndRelease(bytes);
    // A command whose expansion was very large (a long argument) leaves its room too.
    if (!Room.PassBorrowed && Room.Pass.Expansion.capacity() > bytes)
        std::string().swap(Room.Pass.Expansion);
}

// Each chunk is sent inside the error library's protocol-stack bracket.  The queue is the
// printer's, so its room is reused from pass to pass and from print to print.  A failed write
// ends the print at once: what is left of the buffer would otherwise reach a printer that
// lost the start of it (a network port sends it on a new connection before the host's
// reprint), or each chunk would wait out a port's write time-out of its own.
bool TSimplePrinter::PrintThroughChunks(const std::uint8_t* data, std::int32_t size, tPrintBuffers& queue)
{
    const diagnostics::ErrorLibrary library = diagnostics::ErrLib();
    std::int32_t position = 0;
    do {
        std::int32_t pause = 0;
        FormatBuffer(data, size, queue, position, pause);
        const std::uint8_t* bytes = nullptr;
        std::int32_t length = 0;
        std::int32_t mode = kPlainMode;
        while (queue.Total() > 0 && queue.TakeFirst(bytes, length, mode)) {
            // The bracket on the library the print found when it began: one look-up per print.
            const diagnostics::ProtocolStackBracket bracket(library);
            if (!(mode != kPlainMode ? OutputEscape(bytes, length, mode) : OutputBytes(bytes, length)))
                return false;
        }
        if (pause > 0)
            Delay(pause);
    } while (position < size);
    return true;
}

// One bracket per pass, also for a pass without output.  The pass's output goes out straight
// from the queue's block.  A failed write ends the print at once, without the pass's pause.
bool TSimplePrinter::PrintThroughMemory(const std::uint8_t* data, std::int32_t size, tPrintBuffers& room)
{
    const diagnostics::ErrorLibrary library = diagnostics::ErrLib();
    std::int32_t position = 0;
    do {
        const std::uint8_t* block = nullptr;
        std::int32_t length = 0;
        std::int32_t pause = 0;
        RenderToMemory(data, size, room, block, length, position, pause);
        bool sent = true;
        {
            // The bracket on the library the print found when it began: one look-up per print.
            const diagnostics::ProtocolStackBracket bracket(library);
            if (length > 0 && block != nullptr)
                sent = OutputBytes(block, length);
        }
        if (!sent)
            return false;
        if (pause > 0)
            Delay(pause);
    } while (position < size);
    return true;
}

}  // namespace format
