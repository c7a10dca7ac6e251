// The capture port driver's logic, free of the platform: the state of its 256 ports, what each
// port-driver function answers and what it captures and logs.  The DLL holds one CaptureCore
// behind a lock and lets a FileSink write the capture and log files.
//
// A port is known by its index, the low byte of the port word it is opened with; its handle
// is that index.  Every call is logged twice: in the log of the port it concerns (kept since
// the port's last open, and handed to the sink) and in the log of all calls, which also holds
// calls on handles that name no open port.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "abi/Stdcall.h"
#include "abi/portdriver.h"

namespace capture {

constexpr int kPortCount = 256;
// What the memory keeps: the files keep everything.
constexpr std::size_t kMaxMemoryBytes = 16u * 1024u * 1024u;
constexpr std::size_t kMaxLogLines = 65536;
// Bytes of one chunk shown in its log line.
constexpr std::size_t kMaxLoggedChunkBytes = 1024;
// Said once where the memory stops keeping: the bytes of a port, a log.
constexpr const char* kMemoryFullLine =
    "memory full: CaptureGetBytes keeps the first 16 MiB since the open, the capture file every byte";
constexpr const char* kLogFullLine = "log full: the later lines are in the log file only";

// What a port answers; set through the control exports.
struct PortSettings {
    std::int32_t OpenResult = 0;     // negative: every open answers it
    Bool8 Ready = 1;
    std::int32_t Pending = 0;
    Bool8 Stopped = 0;
    std::int32_t WriteFailures = 0;  // writes still to fail; -1 every write
    std::int32_t PendingReads = -1;  // OutputBufferCount answers Pending this many times, then 0; -1 always
    std::int32_t WritesBeforeFailures = 0;  // writes that still go through before WriteFailures
};

struct PortState {
    PortSettings Settings;
    bool Open = false;
    bool TwoWay = false;
    std::uint32_t LineSpeed = 0;
    Bool8 CheckDSR = 0;
    Bool8 CheckCTS = 0;
    portdriver::InputCallbackFn Callback = nullptr;
    void* UserData = nullptr;
    std::string Bytes;             // captured since the last open
    std::vector<std::string> Log;  // calls since the last open
    // The first file of the port that could not be made or written since its last open, in
    // words ("cannot create PATH: REASON"); "" while its files keep everything.
    std::string FileFault;
    std::string FilePath;          // the file FileFault names
    bool MemoryFull = false;       // Bytes stopped at kMaxMemoryBytes since the open
};

// Where the files go; the DLL writes them, tests record.  Each call answers "" when the file
// took it, else what went wrong in words, with the file's path and the system's reason
// ("cannot create C:\pos\capture-port0.bin: Access denied. (system error 5)"), and sets path
// to the file.
class FileSink {
public:
    virtual ~FileSink() = default;
    virtual std::string PortOpened(int port, std::string& path) = 0;  // starts the port's files afresh
    virtual void PortClosed(int port) = 0;
    virtual std::string BytesCaptured(int port, const std::uint8_t* data, std::size_t length, std::string& path) = 0;
    virtual std::string LineLogged(int port, const std::string& line, std::string& path) = 0;
};

enum class WriteOutcome {
    Captured,  // the bytes are the port's
    Failed,    // a failure set for the port, or a file of the port that cannot keep them: the
               // caller reports 3658 with the text Write gave
    Refused,   // no open port, or a negative length or null data: nothing happens
};

class CaptureCore {
public:
    explicit CaptureCore(FileSink& files) : files_(files) {}

    // The port-driver functions.  function is the export's name, for the log.
    std::int32_t Open(const char* function, std::uint32_t portInfo, std::uint32_t lineSpeed, bool twoWay);
    // A port whose files cannot keep what it is given fails every write from then until its
    // next open, captures nothing more and logs the write as FAILED; report (when given) gets
    // the text to report: the file and the system's reason the first time for each port and
    // cause, the file alone after that.
    WriteOutcome Write(const char* function, std::int32_t h, const std::uint8_t* data, std::int32_t length,
                       std::string* report = nullptr);
    Bool8 Ready(std::int32_t h);
    std::int32_t Pending(std::int32_t h);
    Bool8 OutputStopped(std::int32_t h);
    void ClearOutput(std::int32_t h);
    // Closes the port of h; any other handle is only logged.
    void Close(std::int32_t h);
    // The port's description, cut to maximum (and 255) characters; false for no open port.
    bool HandleString(std::int32_t h, std::int32_t maximum, std::string& text);
    // SetCheckDSR and SetCheckCTS: the port's flag, shown in its handle string.
    void SetCheck(const char* function, Bool8 PortState::*flag, std::int32_t h, Bool8 on);
    void SetInputCallBack(std::int32_t h, portdriver::InputCallbackFn callback, void* userData);
    // A function that does nothing but be logged: "Name(arguments)".
    void LogCall(std::int32_t h, const std::string& line);

    // The control side.
    PortState* Port(std::int32_t index);  // null outside 0 to 255
    PortState* OpenPort(std::int32_t h);  // null when h names no open port
    const std::vector<std::string>& AllCalls() const { return allCalls_; }
    // Settings back to their defaults, captured bytes, logs and the open note forgotten; open
    // ports stay.
    void Reset();
    // A line logged for every port right after it opens ("" for none): where its starting
    // state came from.
    void SetOpenNote(std::string note) { openNote_ = std::move(note); }

private:
    void Log(PortState* port, std::int32_t index, const std::string& line);
    std::string Query(const char* function, std::int32_t h);
    // Keeps the sink's answer as the port's file fault, the first one since its open.
    void NoteFileFault(PortState& port, std::string fault, const std::string& path);
    // The report of a write that failed because of the port's file fault.
    std::string FileFaultReport(std::int32_t h, const PortState& port);

    FileSink& files_;
    std::array<PortState, kPortCount> ports_{};
    std::vector<std::string> allCalls_;
    std::string openNote_;
    // "PORT|fault" of every file fault reported in full since load or Reset.
    std::vector<std::string> reportedFaults_;
};

// "Capture port N: write failed", the words of every failed write.
std::string WriteFailedText(std::int32_t h);

// "1B 40 41": the bytes in hexadecimal, at most limit of them, then " ... (N bytes)" when
// there are more.
std::string HexText(const std::uint8_t* data, std::size_t length, std::size_t limit = kMaxLoggedChunkBytes);

}  // namespace capture
