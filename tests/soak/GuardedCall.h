// Calls into the driver under the structured-exception guard: an exception that leaves the
// driver (a raised report, an access violation) becomes a problem of the soak instead of the
// end of the host.  Only the call itself runs inside the guard.
#pragma once

#include <cstdint>
#include <string>

#include "tests/driver/DriverHost.h"

namespace soak {

// "access violation 0xC0000005 at 0x...", or the raised report's code and text.
std::string DescribeException(const testhost::DriverException& caught);

// Runs call(); false, with what left it described, when an exception did.
template <class Call>
bool Guarded(Call&& call, std::string& what)
{
    const testhost::DriverException caught = testhost::Catch(call);
    if (!caught.Raised)
        return true;
    what = DescribeException(caught);
    return false;
}

struct PrintAnswer {
    bool Answer = false;
    bool Raised = false;
    std::string What;  // what left the call, when one did
};

// A print of bytes (length: their size unless given) through PrintingWithRes, or through
// Printing when printing is true.
PrintAnswer GuardedPrint(const testhost::DriverExports& driver, std::int32_t handle, const std::string& bytes,
                         bool printing = false);
PrintAnswer GuardedPrint(const testhost::DriverExports& driver, std::int32_t handle, const std::uint8_t* data,
                         std::int32_t length, bool printing = false);

}  // namespace soak
