// The status record in words.
#include "tools/slipctl/StatusWords.h"

namespace slipctl {

// Puts the status record into words and reduces it to one yes or no. Pending output is looked at
// first, so NotReady is not mentioned while BufNotEmpty is set.
std::string DescribeStatus(const StatusRecord& status)
{
    std::string words;
    if (status.BufNotEmpty != 0)
        words = status.OutStopped != 0 ? "output pending and stopped: a write timed out, the printer takes no bytes"
                                       : "output pending, output running";
    else
        words = status.NotReady != 0 ? "not ready: the port driver says the printer takes no output"
                                     : "ready, nothing pending";
    words += ", model flag " + std::to_string(status.ModelFlag);
    words += status.ModelFlag == 1 ? " (the driver's SP-298 model)" : " (not the SP-298 model)";
    return words;
}

bool StatusIsReady(const StatusRecord& status)
{
    // All three fields must be zero: OutStopped alone makes the answer false, even with nothing
    // pending.
    return status.NotReady == 0 && status.BufNotEmpty == 0 && status.OutStopped == 0;
}

}  // namespace slipctl
