// Checked status calls.
#include "tests/soak/StatusCheck.h"

#include <cstring>
#include <vector>

#include "tests/soak/GuardedCall.h"

namespace soak {
namespace {

// Bytes after the record that must stay as they were.
constexpr std::size_t kGuardBytes = 16;

}  // namespace

// Runs GetStatus on a marked buffer and compares the answer with ExpectedStatus. An exception, a
// wrong byte or a write past the record each gives false and its own wording in problem, which is
// left alone on success.
bool CheckStatus(const SoakHost& host, std::int32_t handle, const PortState& state, std::int32_t size,
                 std::uint8_t fill, std::string& problem)
{
    const auto length = static_cast<std::size_t>(size);
    // With size 12 the buffer has 28 bytes, and bytes 12 to 27 must still hold fill afterwards. A
    // fill other than 0 or 1 also shows record bytes the driver left unset.
    std::vector<std::uint8_t> record(length + kGuardBytes, fill);
    // The first four bytes tell the driver how long the record is, so they must be set before the
    // call.
    std::memcpy(record.data(), &size, sizeof size);
    std::string what;
    if (!Guarded([&] { host.Driver.GetStatus(handle, reinterpret_cast<StatusRecord*>(record.data())); }, what)) {
        problem = "GetStatus raised " + what;
        return false;
    }
    const std::vector<std::uint8_t> expected = ExpectedStatus(state, size);
    bool guard = true;
    for (std::size_t i = length; i < record.size(); ++i)
        guard = guard && record[i] == fill;
    if (std::memcmp(record.data(), expected.data(), length) == 0 && guard)
        return true;
    problem = "GetStatus with a " + std::to_string(size) + "-byte record (" + state.Text() + ") gave " +
              StatusText(record.data(), length) + (guard ? "" : " and wrote past the record") + " where " +
              StatusText(expected.data(), length) + " was due";
    return false;
}

}  // namespace soak
