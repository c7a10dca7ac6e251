// The capture port's failing writes as a print sees them.
#include "tests/soak/FailingPort.h"

namespace soak {

bool FailingPort::NextWriteFails()
{
    if (left_ == 0)
        return false;
    // A negative count such as kEveryWrite is never counted down, so it refuses without end.
    if (left_ > 0)
        --left_;
    return true;
}

PortOutcome FailingPort::Print(const ExpectedPrint& print)
{
    PortOutcome outcome;
    for (const auto& pass : print.Passes) {
        for (const std::string& write : pass) {
            ++outcome.Writes;
            // Each print uses up at most one failure: with left_ at 2, two prints with output stop
            // at their first write and the next goes through whole.
            if (NextWriteFails()) {
                ++outcome.FailedWrites;
                outcome.Answer = false;
                return outcome;
            }
            outcome.Captured += write;
        }
    }
    return outcome;
}

PortOutcome FailingPort::Write(const std::string& bytes)
{
    PortOutcome outcome;
    // Counts the attempt, refused or not, as Print does.
    outcome.Writes = 1;
    if (NextWriteFails()) {
        outcome.FailedWrites = 1;
        outcome.Answer = false;
    } else {
        outcome.Captured = bytes;
    }
    return outcome;
}

}  // namespace soak
