#include "tools/slipctl/StatusWords.h"

namespace slipctl {

std::string DescribeStatus(const StatusRecord& status)
{
    std::string words = status.NotReady != 0 ? "not ready" : "ready";
    words += status.BufNotEmpty != 0 ? ", buffer not empty" : ", buffer empty";
    words += status.OutStopped != 0 ? ", output stopped" : ", output running";
    words += ", model flag " + std::to_string(status.ModelFlag);
    return words;
}

}  // namespace slipctl
