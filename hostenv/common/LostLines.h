// The lines an outlet of a host library (its log file, standard error) could not take: counted,
// each cause noted once, and told with the next line that gets through.  Platform-free; the
// caller keeps it under its own lock.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace hostenv {

class LostLines {
public:
    // One line did not reach target (a file's path, "standard error") for reason (the system's
    // words).  Answers the note to give once where the library's words still go (the debugger
    // output), "" when this target and reason were noted before: a target that keeps failing
    // the same way is noted once, however many lines it loses.
    std::string Lost(std::string_view target, std::string_view reason);
    // Lines lost since the last Told.
    std::uint32_t Count() const { return count_; }
    // "N line(s) lost before this one: TARGET could not be written: REASON" about the latest
    // loss, to go out with the next line; "" when nothing was lost.
    std::string Notice() const;
    // The notice for count lines went out: those are no longer counted (lines lost meanwhile
    // stay).
    void Told(std::uint32_t count) { count_ -= count < count_ ? count : count_; }
    // Forgets the count and every cause noted.
    void Clear();

private:
    static constexpr std::size_t kNotedCauses = 32;  // beyond these, new causes are counted only

    std::uint32_t count_ = 0;
    std::string target_;
    std::string reason_;
    std::set<std::string> noted_;  // target '\n' reason
};

}  // namespace hostenv
