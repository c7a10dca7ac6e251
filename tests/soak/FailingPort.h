// What the capture port makes of prints while its next writes are set to fail: which writes it
// refuses, what it keeps, and what each print answers.  A refused write ends its print at once:
// the driver sends nothing more of it, and the print answers false.
#pragma once

#include <string>

#include "tests/soak/BufferBuilder.h"

namespace soak {

struct PortOutcome {
    bool Answer = true;
    std::string Captured;
    int Writes = 0;
    int FailedWrites = 0;
};

class FailingPort {
public:
    static constexpr int kEveryWrite = -1;

    // failures: how many of the next writes fail (kEveryWrite: all of them).
    explicit FailingPort(int failures) : left_(failures) {}

    PortOutcome Print(const ExpectedPrint& print);
    // One write of its own (a drawer pulse).
    PortOutcome Write(const std::string& bytes);

private:
    bool NextWriteFails();

    int left_;
};

}  // namespace soak
