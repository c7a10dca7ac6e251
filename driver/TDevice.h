// TDevice, the printer object bound to one port.  It derives from the document formatter and
// is the base of every printer model: it loads the port driver that the host's configuration
// names for its device number, binds the driver's functions by name (with harmless defaults
// for the missing ones), opens the port and hands the driver every byte the formatter makes.
//
// Lifetime: a device class's Create function allocates the object and runs the virtual
// constructor step Create(deviceNumber) on it, so that the model's LoadSettings and
// GetOpenEntryName take part.  A device that raises there is destroyed at once, which closes
// and releases what was acquired so far.  Only a device with PortHandle >= 0 is open; the
// entry points destroy any other.  A device built with a constructor alone binds nothing (its
// entries are the defaults, it has no library and no open port): test devices use that.
//
// Every call into the port driver and into the host libraries runs under the foreign-call
// guard (diagnostics::Foreign, diagnostics/ForeignCall.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "config/HostLibraries.h"
#include "driver/PortDriver.h"
#include "format/CharacterSet.h"
#include "format/SimplePrinter.h"
#include "tasks/TaskLock.h"

namespace driver {

// The working copy of a status record that FillStatus fills: at least 16 bytes; Size at 0,
// NotReady 4, BufNotEmpty 5, OutStopped 6, ModelFlag 7.
constexpr int kStatusWorkingSize = 16;

// What the device tells the module registry about a port driver it loads.
constexpr std::string_view kPortLibraryDescription = "Port driver (for printer)";

// The name under which the input callback enters the error library's no-OS mode.
constexpr const char* kInputHandlerName = "pMain.CBInputHandler";

class TDevice : public format::TSimplePrinter {
public:
    TDevice() = default;
    ~TDevice() override;

    // --- operations of the formatter that the device supplies ---

    // True exactly when the port driver exports PrintEscapeSeq.
    bool UsesEscapeOutput() const override;
    // Sends command output through PrintEscapeSeq; false without output when the port driver
    // has none, and when the port driver reported a failed write.  The mode is not used here.
    bool OutputEscape(const std::uint8_t* data, std::int32_t length, std::int32_t chunkMode) override;
    // A task-aware sleep.
    void Delay(std::int32_t milliseconds) override;
    // Sends plain output through Print; false when the port driver reported a failed write.
    bool OutputBytes(const std::uint8_t* data, std::int32_t length) override;
    // Pending output: BufNotEmpty 1 and OutStopped from OutputTimeoutHappened; none pending:
    // NotReady from ReadyForOutput (1 when not ready).
    void FillStatus(std::uint8_t* status) override;
    // Clears pending output (with a trace line when there was some); the argument is not used.
    void CancelOutput(std::uint8_t how) override;
    // Translates a text byte with the active character set (Translation.cpp).
    std::uint8_t TranslateChar(std::uint8_t byte) override;

    // --- operations the device introduces ---

    // Whether the device asks for a two-way port (opened through InitTwoWay, input delivered
    // to HandleInputByte).  TDevice: false.
    virtual bool SupportsTwoWay() const;
    // The open function to look for at attempt 1, 2, ...; sets TwoWay to whether the name is
    // InitTwoWay.  The search stops at an empty name or one equal to the previous attempt's.
    virtual void GetOpenEntryName(std::int32_t attempt, std::string& name);
    // The settings before the port opens.  TDevice: its defaults (character set 0 on the code
    // page, 4800 bit/s, header from the codes 50, 52, 54, 8 feed lines, DSR checked).  A model
    // calls this first and then applies its configuration.
    virtual void LoadSettings();
    // The device's state as one line: "Host NAME:PORT[:SUB], Ready R" followed by the port
    // driver's handle string, or " BufNotEmpty N, OutStopped S"; empty without a library or a
    // port binding.
    virtual void GetStatusText(std::string& text);
    // One byte of input from a two-way port.  TDevice: nothing.
    virtual void HandleInputByte(std::uint8_t byte);
    // Called while the entry points wait for Busy to clear.  TDevice: nothing.
    virtual void ProcessIdle();
    // The virtual constructor's step: binds the port driver of the port binding of
    // deviceNumber, loads the settings and opens the port.  Never fails by result: an open
    // device has PortHandle >= 0.
    virtual void Create(std::uint8_t deviceNumber);
    // Pulses the cash drawer: the expansion of command 60 for drawer 0, of command 86 with the
    // drawer as decimal text otherwise, sent as command output.
    virtual void OpenDrawerPulse(std::int32_t drawer);
    // Not used by the system.  TDevice: false.
    virtual bool ReservedQuery(std::int32_t value);

    // Reads the parameters first to first + 5 into the two character sets, each as hexadecimal
    // byte text (format::LoadCharacterSets, format/CharacterSetRule.h).
    void LoadTranslationTables(std::int32_t first);

    // Runs HandleInputByte for one byte of input inside the error library's no-OS bracket; an
    // exception raised in it is dropped.
    void CBInputHandler(std::uint8_t byte) noexcept;

    // --- fields, in the order of the device's record ---

    portdriver::WriteFn PrintEntry = port::NoWrite;
    portdriver::WriteFn PrintEscapeSeqEntry = nullptr;
    portdriver::OpenFn OpenEntry = nullptr;
    portdriver::HandleFn OutputBufferClearEntry = port::NoHandleCall;
    config::ModuleHandle PortLibrary = nullptr;  // the loaded port driver, null when none
    std::int32_t PortHandle = -1;                // negative: the port is not open
    portdriver::TwoWordFn SetDTREntry = port::NoTwoWordCall;
    portdriver::TwoWordFn SetRTSEntry = port::NoTwoWordCall;
    portdriver::QueryFn ReadyForOutputEntry = port::NoQuery;
    portdriver::CountFn OutputBufferCountEntry = port::NoCount;
    portdriver::HandleFn CloseEntry = port::NoHandleCall;
    portdriver::HandleStringFn GetHandleStringEntry = port::NoHandleString;
    portdriver::SetFlagFn SetCheckDSREntry = port::NoSetFlag;
    portdriver::SetFlagFn SetCheckCTSEntry = port::NoSetFlag;
    portdriver::SetInputCallBackFn SetInputCallBackEntry = port::NoSetInputCallBack;
    portdriver::TwoWordFn StartInputTimeoutEntry = port::NoTwoWordCall;
    portdriver::OutputBlockFn OutputBlockEntry = port::NoOutputBlock;
    portdriver::QueryFn InputTimeoutHappenedEntry = port::NoQuery;
    portdriver::QueryFn OutputTimeoutHappenedEntry = port::NoQuery;
    portdriver::HandleFn OutputRestartEntry = port::NoHandleCall;
    portdriver::QueryFn NoIRQInputOneByteEntry = port::NoQuery;
    portdriver::UncalledFn ChangeComPropsEntry = nullptr;
    portdriver::UncalledFn GetHandleInfoEntry = nullptr;
    bool Busy = false;    // while true the entry points idle before printing or the drawer
    bool TwoWay = false;  // opened through InitTwoWay, input callback installed
    tasks::tTaskLock Lock;
    std::uint8_t DeviceNumber = 0;

protected:
    // A device of a device number that binds nothing (for device classes of tests).
    explicit TDevice(std::uint8_t deviceNumber) : DeviceNumber(deviceNumber) {}

private:
    // The port binding of the device number: the port driver's file name and the port word
    // handed to the open function (low byte: port index from 0, second byte: sub-address).
    struct PortBinding {
        std::string LibraryName;
        std::uint32_t PortInfo = 0;
    };

    bool ReadPortBinding(PortBinding& binding);
    void LoadPortLibrary(const std::string& name);
    portdriver::OpenFn FindOpenEntry();
    void OpenPort(const PortBinding& binding);
    void ReportOpenFailure(const PortBinding& binding);
    bool SendThroughPort(portdriver::WriteFn write, const std::uint8_t* data, std::int32_t length);
    bool ReadHexParameter(std::int32_t number, std::string& bytes);

    // Guarded calls of the port driver's entries with the device's PortHandle; Booleans of
    // the port driver count as true for any byte but 0.
    bool PortReady();
    std::int32_t PortPending();
    bool PortOutputStopped();
    bool PortHandleString(std::string& text);

    std::uint32_t InputToken = 0;  // registration for the input callback, 0 when none
};

// A device class as the device class reference names it: its virtual constructor and its
// class-level operations (null for a class that has none, like TDevice's own).
struct DeviceClass {
    const char* Name;
    std::unique_ptr<TDevice> (*Create)(std::uint8_t deviceNumber);
    std::string (*GetDescription)();
    std::int32_t (*GetPrinterType)();
};

// The virtual constructor of a device class: allocates a Device and runs its Create step.  A
// device whose Create raises is destroyed before the exception continues.
template <class Device>
std::unique_ptr<TDevice> CreateDevice(std::uint8_t deviceNumber)
{
    std::unique_ptr<Device> device(new Device());
    device->Create(deviceNumber);
    return device;
}

// The base class: a device bound to its port with the defaults of TDevice.  It has no
// description and no printer type.
const DeviceClass& TDeviceClass();

}  // namespace driver
