// What happens to a report of a given code: the rule of the code (or the default rule) and the
// marks the interface sets on single codes.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string_view>

namespace faultlib::core {

enum class Rule : std::int32_t { Log = 0, Ignore = 1, Raise = 2 };

// What processing a report comes to.
enum class Fate { Ignored, Logged, Raised };

// Reads the number of a rule as the control interface passes it (0 log, 1 ignore, 2 raise).
bool RuleFromNumber(std::int32_t number, Rule& rule) noexcept;
// Reads the name of a rule as the settings write it ("log", "ignore", "raise", any case).
bool RuleFromName(std::string_view name, Rule& rule) noexcept;

// Rules per code plus the marks set by IgnoreError and ExceptError.  Not thread-safe: the
// library guards it.
class RuleTable {
public:
    void SetRule(std::int32_t code, Rule rule);
    void ClearRule(std::int32_t code) noexcept;
    void SetDefaultRule(Rule rule) noexcept { defaultRule_ = rule; }

    // An ignored code is never processed, whatever its rule says.
    void MarkIgnored(std::int32_t code);
    // An excepted code is processed as its rule says but never raised.
    void MarkExcepted(std::int32_t code);
    // Removes both marks; the code's rule applies again.
    void ClearMarks(std::int32_t code) noexcept;

    // Rules and default rule as given, no marks.
    void Reset(const std::map<std::int32_t, Rule>& rules, Rule defaultRule);

    Fate Decide(std::int32_t code) const noexcept;

private:
    std::map<std::int32_t, Rule> rules_;
    Rule defaultRule_ = Rule::Log;
    std::set<std::int32_t> ignored_;
    std::set<std::int32_t> excepted_;
};

}  // namespace faultlib::core
