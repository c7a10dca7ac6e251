// Checks the bytes a printer's port captured against the numbered buffers printed on it: every
// buffer there whole, once, in its party's order, nothing from another printer, and nothing
// between buffers but the allowed fillers (drawer pulses, which other parties send between
// buffers).  Problems name the buffer and the byte where they were found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/soak/BufferTag.h"

namespace soak {

class ExpectedStream {
public:
    // A buffer due on this port, after the buffers added before it for the same party and
    // printer.  bytes: what the port receives for it, with its tag in it.
    void Add(const BufferId& id, std::string bytes);
    // Bytes that may stand between two buffers, any number of times.
    void AddFiller(std::string bytes);

    std::size_t Buffers() const { return buffers_; }

    struct Due {
        std::vector<int> Order;                // numbers in the party's order
        std::map<int, std::string> Bytes;      // by number
        std::map<int, std::size_t> TagOffset;  // where the tag sits in the bytes
    };
    const std::map<std::string, Due>& Streams() const { return streams_; }
    const std::vector<std::string>& Fillers() const { return fillers_; }

private:
    std::map<std::string, Due> streams_;
    std::vector<std::string> fillers_;
    std::size_t buffers_ = 0;
};

struct StreamFindings {
    std::vector<std::string> Problems;  // at most kMaxProblems, then one line with the rest's count
    std::size_t Buffers = 0;            // whole buffers found
    std::size_t Fillers = 0;

    static constexpr std::size_t kMaxProblems = 12;
};

StreamFindings CheckStream(const std::uint8_t* data, std::size_t size, const ExpectedStream& expected);
StreamFindings CheckStream(const std::string& bytes, const ExpectedStream& expected);

// A port that got whole buffers, with one drawer pulse between two of them for each OpenDrawer
// call made on it.
struct PortFindings {
    StreamFindings Stream;
    bool PulsesRight = false;  // as many pulses as calls
    std::string Pulses;        // "N drawer pulses between the buffers for M OpenDrawer calls"
};

// buffers: the buffers due on the port, without fillers (the drawer pulse is added here).
PortFindings CheckBuffersAndPulses(const std::string& bytes, ExpectedStream buffers, long drawerCalls);

// For bytes that must be exactly due: "" when they are, else where they first differ and the
// bytes there on both sides.
std::string DescribeDifference(const std::string& captured, const std::string& due);

}  // namespace soak
