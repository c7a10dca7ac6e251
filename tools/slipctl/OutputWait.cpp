// Waiting for the printer to take its output.
#include "tools/slipctl/OutputWait.h"

#include "tools/slipctl/CommandLine.h"

namespace slipctl {

// Works out how long to wait for a print and polls the printer's status until nothing is pending,
// the status read fails or the time is up. 2500 bytes give 60 + 2 = 62 seconds; the extra is
// capped before the cast, so a huge count stays within kMaxWaitSeconds.
std::int32_t DefaultWaitSeconds(std::size_t printedBytes)
{
    constexpr std::int32_t kBaseSeconds = 60;
    constexpr std::size_t kBytesPerSecond = 1000;
    const std::size_t extra = printedBytes / kBytesPerSecond;
    constexpr std::size_t kMostExtra = kMaxWaitSeconds - kBaseSeconds;
    return kBaseSeconds + static_cast<std::int32_t>(extra < kMostExtra ? extra : kMostExtra);
}

OutputWaitResult WaitForOutput(const OutputWaitServices& services, std::int64_t limitMs)
{
    OutputWaitResult result;
    const std::int64_t start = services.NowMs();
    for (;;) {
        StatusRecord status{};
        status.Size = sizeof status;
        if (!services.ReadStatus(status)) {
            result.StatusRaised = true;
            break;
        }
        result.Last = status;
        result.WaitedMs = services.NowMs() - start;
        // Tested before the limit, so output that drains during the last read still counts as
        // success.
        if (status.BufNotEmpty == 0) {
            result.Drained = true;
            break;
        }
        if (result.WaitedMs >= limitMs)
            break;
        const std::int64_t left = limitMs - result.WaitedMs;
        // Sleeps no longer than the time left: with 30 ms to go it sleeps 30, not 100.
        services.SleepMs(static_cast<std::int32_t>(left < kStatusPollMs ? left : kStatusPollMs));
    }
    // Taken again so that the time is also right when the status read failed, where the loop sets
    // none.
    result.WaitedMs = services.NowMs() - start;
    return result;
}

std::string DescribeStillPending(const OutputWaitResult& result, std::int32_t seconds, std::size_t printedBytes)
{
    std::string text = "the driver took " + std::to_string(printedBytes) + " bytes, but output was still pending after " +
                       std::to_string(seconds) + " s (the printer's status gives no byte count)";
    if (result.Last.OutStopped != 0)
        text += "; the output has stopped: the printer takes no bytes (is it switched on, connected, out of paper?)";
    else
        text += "; raise --wait for a long print on a slow line";
    return text;
}

}  // namespace slipctl
