// Reading the ports' starting state from CAPTURE_STATE.
#include "hostenv/ports/capture/core/StateSetting.h"

#include <array>
#include <cstdint>
#include <vector>

#include "hostenv/common/DecimalText.h"
#include "hostenv/common/LineText.h"

namespace capture {
namespace {

using hostenv::Trim;

// The parts of text between separators, each trimmed.
std::vector<std::string_view> Split(std::string_view text, char separator)
{
    // The result has at least one part, an empty one for empty text, and "a;;b" gives three. The
    // parts are views into text, which must outlive them.
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(Trim(text.substr(0, at)));
        // This has to come before remove_prefix: npos + 1 wraps to 0, so the last part would be
        // read again without end.
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + 1);
    }
}

// A 32-bit number: an optional '-' (no '+'), then at most 10 decimal digits.
bool ReadDecimal(std::string_view text, std::int32_t& value)
{
    const std::optional<std::int32_t> read = hostenv::ReadDecimal<std::int32_t>(text, INT32_MIN, INT32_MAX, {true, false, 10});
    if (read)
        value = *read;
    return read.has_value();
}

// Keys match exactly, in lower case. On false the reason is in error and the setting is unchanged.
bool SetKey(std::string_view key, std::int32_t value, PortSettings& settings, std::string& error)
{
    const auto flag = [&](Bool8& field) {
        if (value != 0 && value != 1) {
            error = std::string(key) + " takes 0 or 1";
            return false;
        }
        field = static_cast<Bool8>(value);
        return true;
    };
    if (key == "ready")
        return flag(settings.Ready);
    if (key == "stopped")
        return flag(settings.Stopped);
    if (key == "pending") {
        settings.Pending = value;
        return true;
    }
    if (key == "pendingreads") {
        // Pending counts down only from a positive number, so 0 would act like the default of
        // answering without end.
        if (value < 1) {
            error = "pendingreads takes a count of 1 or more";
            return false;
        }
        settings.PendingReads = value;
        return true;
    }
    if (key == "fail") {
        // No range check is needed: Write takes a negative count as every write and 0 as none.
        settings.WriteFailures = value;
        return true;
    }
    if (key == "open") {
        // Open treats only negative results as failures, so 0 or more would have no effect.
        if (value >= 0) {
            error = "open takes a negative answer";
            return false;
        }
        settings.OpenResult = value;
        return true;
    }
    error = "unknown key '" + std::string(key) + "' (ready, pending, pendingreads, stopped, fail, open)";
    return false;
}

}  // namespace

// For example "3:ready=0,pending=5;7:fail=2" changes ports 3 and 7. Everything is read into copies
// first, so an error anywhere leaves the core as it was.
bool ApplyStateSetting(std::string_view text, CaptureCore& core, std::string& error)
{
    std::array<bool, kPortCount> named{};
    std::array<PortSettings, kPortCount> settings{};
    // Starting from the present settings lets keys that the text doesn't mention keep their
    // values.
    for (int port = 0; port < kPortCount; ++port)
        settings[static_cast<std::size_t>(port)] = core.Port(port)->Settings;

    for (const std::string_view group : Split(text, ';')) {
        // A trailing ';' or an empty text is therefore fine. Items get no such leave: "3:" and
        // "3:ready=1," are both errors.
        if (group.empty())
            continue;
        const std::size_t colon = group.find(':');
        std::int32_t port = -1;
        if (colon == std::string_view::npos || !ReadDecimal(Trim(group.substr(0, colon)), port) || port < 0 ||
            port >= kPortCount) {
            error = "'" + std::string(group) + "': a port number 0 to 255 and ':' expected first";
            return false;
        }
        // A port named in two groups gets both, and for a repeated key the later value wins.
        PortSettings& target = settings[static_cast<std::size_t>(port)];
        named[static_cast<std::size_t>(port)] = true;
        for (const std::string_view item : Split(group.substr(colon + 1), ',')) {
            const std::size_t equals = item.find('=');
            std::int32_t value = 0;
            if (equals == std::string_view::npos || !ReadDecimal(Trim(item.substr(equals + 1)), value)) {
                error = "port " + std::to_string(port) + ": '" + std::string(item) + "' is not KEY=NUMBER";
                return false;
            }
            std::string reason;
            if (!SetKey(Trim(item.substr(0, equals)), value, target, reason)) {
                error = "port " + std::to_string(port) + ": " + reason;
                return false;
            }
        }
    }
    // Reached only once the whole text has been read without error.
    for (int port = 0; port < kPortCount; ++port)
        if (named[static_cast<std::size_t>(port)])
            core.Port(port)->Settings = settings[static_cast<std::size_t>(port)];
    return true;
}

}  // namespace capture
