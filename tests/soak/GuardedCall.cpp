// Descriptions of exceptions that left the driver.
#include "tests/soak/GuardedCall.h"

#include <cstdio>

namespace soak {

// Makes prints under the exception guard and puts an exception that gets out into words. The
// string form of GuardedPrint hands its bytes to the pointer form, which picks the driver's entry
// point; Guarded then fills What through DescribeException if the call raised.
std::string DescribeException(const testhost::DriverException& caught)
{
    char text[96];
    std::snprintf(text, sizeof text, "structured exception 0x%08lX at 0x%08lX",
                  static_cast<unsigned long>(caught.Record.Code), static_cast<unsigned long>(caught.Record.Address));
    std::string what = text;
    if (caught.Record.Code == kDriverExceptionCode)
        what += ", report " + std::to_string(caught.ErrorCode) + " \"" + caught.ErrorText + "\"";
    else if (caught.Record.Code == 0xC0000005u)
        what += " (access violation)";
    return what;
}

PrintAnswer GuardedPrint(const testhost::DriverExports& driver, std::int32_t handle, const std::uint8_t* data,
                         std::int32_t length, bool printing)
{
    PrintAnswer answer;
    const sp298::PrintingWithResFn print = printing ? driver.Printing : driver.PrintingWithRes;
    Bool8 result = 0;
    // When the call raises, the assignment to result is not reached, so it keeps its 0 and Answer
    // is false beside Raised.
    answer.Raised = !Guarded([&] { result = print(handle, data, length); }, answer.What);
    answer.Answer = result != 0;
    return answer;
}

PrintAnswer GuardedPrint(const testhost::DriverExports& driver, std::int32_t handle, const std::string& bytes,
                         bool printing)
{
    // The length comes from size(), so zero bytes inside the buffer do not end it.
    return GuardedPrint(driver, handle, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                        static_cast<std::int32_t>(bytes.size()), printing);
}

}  // namespace soak
