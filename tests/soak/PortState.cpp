// Port states and the status records they give.
#include "tests/soak/PortState.h"

#include <cstdio>
#include <cstring>

#include "tests/support/HexText.h"

namespace soak {

// Turns the state a port is set to into the text quoted in findings, and into the exact bytes
// GetStatus must give for it, so that a check can compare whole records.
std::string PortState::Text() const
{
    char text[96];
    std::snprintf(text, sizeof text, "ready %d, pending %ld, stopped %d, failing writes %ld", Ready ? 1 : 0,
                  static_cast<long>(Pending), Stopped ? 1 : 0, static_cast<long>(Failures));
    return text;
}

std::vector<std::uint8_t> ExpectedStatus(const PortState& state, std::int32_t size)
{
    // Room for at least 8 bytes lets the flags below be written whatever size is; the resize then
    // cuts back. With size 4 every flag falls away and only the size itself remains.
    std::vector<std::uint8_t> record(static_cast<std::size_t>(size < 8 ? 8 : size), 0);
    std::memcpy(record.data(), &size, sizeof size);
    // Pending output hides readiness: NotReady stays 0 here even when the port is not ready.
    if (state.Pending != 0) {
        record[offsetof(StatusRecord, BufNotEmpty)] = 1;
        record[offsetof(StatusRecord, OutStopped)] = state.Stopped ? 1 : 0;
    } else {
        record[offsetof(StatusRecord, NotReady)] = state.Ready ? 0 : 1;
    }
    record[offsetof(StatusRecord, ModelFlag)] = 1;
    record.resize(static_cast<std::size_t>(size));
    return record;
}

std::string StatusText(const std::uint8_t* record, std::size_t size)
{
    return testing_support::HexText(record, size, 16);
}

}  // namespace soak
