// Prints checked to the byte.
#include "tests/soak/ExactPrint.h"

#include "tests/soak/GuardedCall.h"
#include "tests/soak/StreamCheck.h"

namespace soak {

// Takes the port's byte count before the print, so that only bytes captured after it are compared
// with the prediction; anything else written to the port meanwhile would show up as a difference.
std::string PrintExactly(const SoakHost& host, const SoakPrinter& printer, const ExpectedPrint& print)
{
    const std::size_t offset = printer.Capture->ByteCount(printer.Port);
    const PrintAnswer answer = GuardedPrint(host.Driver, printer.Handle, print.Input);
    if (answer.Raised)
        return "the print raised " + answer.What;
    if (!answer.Answer)
        return "the print answered false";
    return DescribeDifference(printer.Capture->Bytes(printer.Port, offset), print.Bytes());
}

}  // namespace soak
