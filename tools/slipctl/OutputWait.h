// Waiting, through GetStatus, until the printer has taken the output of a print: `slipctl
// print` answers success only once nothing is pending.  The status record carries flags only,
// so how many bytes are still pending is not known here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "abi/sp298.h"

namespace slipctl {

// The default of --wait: a minute, and a second more for every 1000 bytes printed (about what
// 1000 bytes take at 9600 bit/s), so that a long slip on a slow line is not given up early.
std::int32_t DefaultWaitSeconds(std::size_t printedBytes);

struct OutputWaitResult {
    bool Drained = false;        // nothing pending any more
    bool StatusRaised = false;   // GetStatus raised a report: the wait ended there
    StatusRecord Last{};         // the last status read
    std::int64_t WaitedMs = 0;
};

struct OutputWaitServices {
    std::function<bool(StatusRecord&)> ReadStatus;  // false when GetStatus raised
    std::function<std::int64_t()> NowMs;            // a steady clock
    std::function<void(std::int32_t)> SleepMs;
};

constexpr std::int32_t kStatusPollMs = 100;

// Reads the status until BufNotEmpty is 0 or limitMs have passed (at least one read, also with
// a limit of 0).
OutputWaitResult WaitForOutput(const OutputWaitServices& services, std::int64_t limitMs);

// "output still pending after 60 s (the printer's status gives no byte count); the output
// has stopped: the printer takes no bytes"
std::string DescribeStillPending(const OutputWaitResult& result, std::int32_t seconds, std::size_t printedBytes);

}  // namespace slipctl
