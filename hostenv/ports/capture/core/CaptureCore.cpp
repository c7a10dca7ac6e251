// The capture port driver's ports: opening, writing, the state they report, their logs.
#include "hostenv/ports/capture/core/CaptureCore.h"

#include <cstdio>

#include "abi/portdriver.h"

namespace capture {
namespace {

// Takes 64 bits so that signed and unsigned 32-bit values both print as they are: a line speed of
// 4294967295 doesn't turn into -1.
std::string Number(std::int64_t value) { return std::to_string(value); }

// The last line a full log in memory keeps says so; the log files keep every line.
template <class Container>
void AppendBounded(Container& log, const std::string& line)
{
    if (log.size() + 1 < kMaxLogLines)
        log.push_back(line);
    else if (log.size() + 1 == kMaxLogLines)
        log.push_back(kLogFullLine);
}

}  // namespace

// With the bytes 1B 40 41 and a limit of 2 the text is "1B 40 ... (3 bytes)"; the count is the
// full length, not the number left out.
std::string HexText(const std::uint8_t* data, std::size_t length, std::size_t limit)
{
    std::string text;
    const std::size_t shown = length < limit ? length : limit;
    text.reserve(shown * 3);
    // Room for a space, two digits and the closing zero.
    char byte[4];
    for (std::size_t i = 0; i < shown; ++i) {
        std::snprintf(byte, sizeof byte, i == 0 ? "%02X" : " %02X", data[i]);
        text += byte;
    }
    if (shown < length)
        text += " ... (" + Number(static_cast<std::int64_t>(length)) + " bytes)";
    return text;
}

// The pointer leads into the fixed array, so it stays valid as long as the core does. The range is
// checked before the cast, which would turn -1 into a huge index.
PortState* CaptureCore::Port(std::int32_t index)
{
    return index >= 0 && index < kPortCount ? &ports_[static_cast<std::size_t>(index)] : nullptr;
}

// The functions that take a handle look it up here, so a closed port is treated like a number that
// was never a port.
PortState* CaptureCore::OpenPort(std::int32_t h)
{
    PortState* port = Port(h);
    return port != nullptr && port->Open ? port : nullptr;
}

std::string WriteFailedText(std::int32_t h) { return "Capture port " + Number(h) + ": write failed"; }

void CaptureCore::Log(PortState* port, std::int32_t index, const std::string& line)
{
    AppendBounded(allCalls_, line);
    if (port == nullptr)
        return;
    AppendBounded(port->Log, line);
    std::string path;
    NoteFileFault(*port, files_.LineLogged(index, line, path), path);
}

void CaptureCore::NoteFileFault(PortState& port, std::string fault, const std::string& path)
{
    if (fault.empty() || !port.FileFault.empty())
        return;
    port.FileFault = std::move(fault);
    port.FilePath = path;
}

std::string CaptureCore::FileFaultReport(std::int32_t h, const PortState& port)
{
    const std::string key = Number(h) + "|" + port.FileFault;
    for (const std::string& reported : reportedFaults_)
        if (reported == key)
            return WriteFailedText(h) + ": " + port.FilePath + " cannot keep the bytes (reported before)";
    if (reportedFaults_.size() < kMaxLogLines)
        reportedFaults_.push_back(key);
    return WriteFailedText(h) + ": " + port.FileFault;
}

std::int32_t CaptureCore::Open(const char* function, std::uint32_t portInfo, std::uint32_t lineSpeed, bool twoWay)
{
    const auto index = static_cast<std::int32_t>(portInfo & 0xFFu);
    PortState& port = *Port(index);
    std::int32_t answer = index;
    if (port.Open)
        answer = portdriver::kBasePortUsed;
    else if (port.Settings.OpenResult < 0)
        answer = port.Settings.OpenResult;
    char word[12];
    std::snprintf(word, sizeof word, "0x%08X", static_cast<unsigned>(portInfo));
    const std::string line =
        std::string(function) + "(" + word + ", " + Number(lineSpeed) + ") = " + Number(answer);
    if (answer >= 0) {
        port.Open = true;
        port.TwoWay = twoWay;
        port.LineSpeed = lineSpeed;
        port.CheckDSR = 0;
        port.CheckCTS = 0;
        port.Callback = nullptr;
        port.UserData = nullptr;
        port.Bytes.clear();
        port.Log.clear();
        port.FileFault.clear();
        port.FilePath.clear();
        port.MemoryFull = false;
        std::string path;
        NoteFileFault(port, files_.PortOpened(index, path), path);
        Log(&port, index, line);
        if (!openNote_.empty())
            Log(&port, index, openNote_);
    } else {
        // A refused open belongs to no open port; an open one keeps its log clean of it.
        Log(nullptr, index, line);
    }
    return answer;
}

WriteOutcome CaptureCore::Write(const char* function, std::int32_t h, const std::uint8_t* data, std::int32_t length,
                                std::string* report)
{
    PortState* port = OpenPort(h);
    const std::string head = std::string(function) + "(" + Number(h) + ", " + Number(length) + ")";
    if (port == nullptr || length < 0 || (data == nullptr && length > 0)) {
        Log(port, h, head + " refused");
        return WriteOutcome::Refused;
    }
    const auto size = static_cast<std::size_t>(length);
    if (port->Settings.WritesBeforeFailures > 0) {
        --port->Settings.WritesBeforeFailures;
    } else if (port->Settings.WriteFailures != 0) {
        if (port->Settings.WriteFailures > 0)
            --port->Settings.WriteFailures;
        Log(port, h, head + " FAILED " + HexText(data, size));
        if (report != nullptr)
            *report = WriteFailedText(h);
        return WriteOutcome::Failed;
    }
    // The bytes go to the file first, so that a write the file refuses is logged as failed.
    if (size > 0 && port->FileFault.empty()) {
        std::string path;
        NoteFileFault(*port, files_.BytesCaptured(h, data, size, path), path);
    }
    if (!port->FileFault.empty()) {
        Log(port, h, head + " FAILED " + HexText(data, size));
        if (report != nullptr)
            *report = FileFaultReport(h, *port);
        return WriteOutcome::Failed;
    }
    Log(port, h, head + (size > 0 ? " " + HexText(data, size) : std::string()));
    if (size > 0) {
        const std::size_t room = kMaxMemoryBytes - port->Bytes.size();
        port->Bytes.append(reinterpret_cast<const char*>(data), size < room ? size : room);
        if (size > room && !port->MemoryFull) {
            port->MemoryFull = true;
            Log(port, h, kMemoryFullLine);
        }
    }
    return WriteOutcome::Captured;
}

std::string CaptureCore::Query(const char* function, std::int32_t h) { return std::string(function) + "(" + Number(h) + ")"; }

Bool8 CaptureCore::Ready(std::int32_t h)
{
    PortState* port = OpenPort(h);
    const Bool8 answer = port != nullptr ? port->Settings.Ready : 0;
    Log(port, h, Query("ReadyForOutput", h) + " = " + Number(answer));
    return answer;
}

std::int32_t CaptureCore::Pending(std::int32_t h)
{
    PortState* port = OpenPort(h);
    const std::int32_t answer = port != nullptr ? port->Settings.Pending : 0;
    // The answer was taken above, so the read that ends the count still gives the old value:
    // Pending 500 with PendingReads 2 answers 500, 500, then 0. A PendingReads of -1 or 0 counts
    // nothing, and Pending stays.
    if (port != nullptr && port->Settings.PendingReads > 0 && --port->Settings.PendingReads == 0)
        port->Settings.Pending = 0;
    Log(port, h, Query("OutputBufferCount", h) + " = " + Number(answer));
    return answer;
}

Bool8 CaptureCore::OutputStopped(std::int32_t h)
{
    PortState* port = OpenPort(h);
    const Bool8 answer = port != nullptr ? port->Settings.Stopped : 0;
    Log(port, h, Query("OutputTimeoutHappened", h) + " = " + Number(answer));
    return answer;
}

void CaptureCore::ClearOutput(std::int32_t h)
{
    PortState* port = OpenPort(h);
    if (port != nullptr)
        port->Settings.Pending = 0;
    Log(port, h, Query("OutputBufferClear", h));
}

void CaptureCore::Close(std::int32_t h)
{
    PortState* port = OpenPort(h);
    // Logged while the port is still open, so the line reaches its own log and the sink before
    // PortClosed. Bytes and log stay readable through Port until the next open or Reset.
    Log(port, h, Query("Close", h));
    if (port == nullptr)
        return;
    port->Open = false;
    port->Callback = nullptr;
    port->UserData = nullptr;
    files_.PortClosed(h);
}

bool CaptureCore::HandleString(std::int32_t h, std::int32_t maximum, std::string& text)
{
    PortState* port = OpenPort(h);
    if (port == nullptr || maximum < 0) {
        Log(port, h, Query("GetHandleString", h) + " = 0");
        return false;
    }
    text = "capture port " + Number(h) + ", " + Number(port->LineSpeed) + " bit/s, DSR " +
           (port->CheckDSR != 0 ? "on" : "off") + ", CTS " + (port->CheckCTS != 0 ? "on" : "off") +
           (port->TwoWay ? ", two-way" : "");
    // A maximum of 0 gives an empty text and still answers true. On false, text is left as it was.
    const auto limit = static_cast<std::size_t>(maximum < 255 ? maximum : 255);
    if (text.size() > limit)
        text.resize(limit);
    Log(port, h, Query("GetHandleString", h) + " = 1 \"" + text + "\"");
    return true;
}

// The member pointer picks the flag, so one body serves both checks. Any nonzero value is stored
// and logged as 1; the next Open sets the flag back to 0.
void CaptureCore::SetCheck(const char* function, Bool8 PortState::*flag, std::int32_t h, Bool8 on)
{
    PortState* port = OpenPort(h);
    const Bool8 value = on != 0 ? 1 : 0;
    if (port != nullptr)
        port->*flag = value;
    Log(port, h, std::string(function) + "(" + Number(h) + ", " + Number(value) + ")");
}

// The callback is only stored here. Open and Close both drop it, so it has to be set again after
// each open.
void CaptureCore::SetInputCallBack(std::int32_t h, portdriver::InputCallbackFn callback, void* userData)
{
    PortState* port = OpenPort(h);
    if (port != nullptr) {
        port->Callback = callback;
        port->UserData = userData;
    }
    Log(port, h, Query("SetInputCallBack", h));
}

void CaptureCore::LogCall(std::int32_t h, const std::string& line) { Log(OpenPort(h), h, line); }

void CaptureCore::Reset()
{
    for (PortState& port : ports_) {
        port.Settings = PortSettings{};
        port.Bytes.clear();
        port.Log.clear();
    }
    allCalls_.clear();
    openNote_.clear();
    reportedFaults_.clear();
}

}  // namespace capture
