// The handle string of a network port.  Platform-free.
#include "hostenv/ports/net/core/PortView.h"

#include "hostenv/ports/net/core/Results.h"

namespace netport {

std::string DescribePort(const PortView& view)
{
    const std::string target = FormatAddress(view.Target);
    std::string text = target;
    if (!view.Peer.empty() && view.Peer != target)
        text += " (" + view.Peer + ")";
    if (view.Failed)
        text += " connection lost (" + LostWords(view.Failure) + ")";
    else if (view.TimedOut)
        text += " stalled (nothing taken for " + std::to_string(view.WriteTimeoutMs) + " ms)";
    else
        text += " connected";
    text += view.TwoWay ? ", two-way" : ", one-way";
    if (view.DroppedInput != 0)
        text += ", " + std::to_string(view.DroppedInput) + " input bytes dropped";
    return text;
}

}  // namespace netport
