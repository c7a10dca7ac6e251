// A print whose bytes must reach the port exactly as predicted, on an idle printer.
#pragma once

#include <string>

#include "tests/soak/BufferBuilder.h"
#include "tests/soak/SoakHost.h"

namespace soak {

// Prints print.Input on the open printer; "" when the print answered true and the port
// captured exactly print.Bytes(), else what went wrong.
std::string PrintExactly(const SoakHost& host, const SoakPrinter& printer, const ExpectedPrint& print);

}  // namespace soak
