// An open printer of the driver: opened with InitPrinter, closed with Done on every path out,
// also after a raised report.  Windows code only.
#pragma once

#include <cstdint>
#include <string>

#include "tools/slipctl/DriverLibrary.h"

namespace slipctl {

class PrinterSession {
public:
    explicit PrinterSession(const DriverLibrary& driver) : driver_(driver) {}
    PrinterSession(const PrinterSession&) = delete;
    PrinterSession& operator=(const PrinterSession&) = delete;
    ~PrinterSession();

    enum class OpenResult { Opened, NotOpened, Raised };
    // InitPrinter(device); *raised describes a raised report.
    OpenResult Open(std::int32_t device, std::string* raised);
    // Done on the open printer; false with *raised set when Done raised a report.
    bool Close(std::string* raised);
    std::int32_t Handle() const { return handle_; }

private:
    const DriverLibrary& driver_;
    std::int32_t handle_ = -1;
};

}  // namespace slipctl
