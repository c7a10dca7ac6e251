// Rules and marks per code.
#include "hostenv/faultlib32/core/Rules.h"

#include "hostenv/common/TextCase.h"

namespace faultlib::core {

// Turns rule numbers and rule words into Rule values, and draws the fate of a report from a code's
// rule and marks. Both readers write to rule only when they return true, so the caller's value
// survives bad input. Rules and marks sit in separate containers: clearing one leaves the other in
// force, and only Reset replaces both.
bool RuleFromNumber(std::int32_t number, Rule& rule) noexcept
{
    switch (number) {
    case 0: rule = Rule::Log; return true;
    case 1: rule = Rule::Ignore; return true;
    case 2: rule = Rule::Raise; return true;
    default: return false;
    }
}

bool RuleFromName(std::string_view name, Rule& rule) noexcept
{
    struct Named {
        std::string_view Name;
        Rule Value;
    };
    static constexpr Named kNames[] = {{"log", Rule::Log}, {"ignore", Rule::Ignore}, {"raise", Rule::Raise}};
    for (const Named& named : kNames) {
        if (hostenv::EqualsNoCase(name, named.Name)) {
            rule = named.Value;
            return true;
        }
    }
    return false;
}

void RuleTable::SetRule(std::int32_t code, Rule rule) { rules_[code] = rule; }

void RuleTable::ClearRule(std::int32_t code) noexcept { rules_.erase(code); }

void RuleTable::MarkIgnored(std::int32_t code) { ignored_.insert(code); }

void RuleTable::MarkExcepted(std::int32_t code) { excepted_.insert(code); }

void RuleTable::ClearMarks(std::int32_t code) noexcept
{
    ignored_.erase(code);
    excepted_.erase(code);
}

void RuleTable::Reset(const std::map<std::int32_t, Rule>& rules, Rule defaultRule)
{
    rules_ = rules;
    defaultRule_ = defaultRule;
    ignored_.clear();
    excepted_.clear();
}

Fate RuleTable::Decide(std::int32_t code) const noexcept
{
    // Tested before the rule, so an ignore mark beats even Raise, and a code with both marks is
    // ignored.
    if (ignored_.count(code) != 0)
        return Fate::Ignored;
    const auto found = rules_.find(code);
    const Rule rule = found != rules_.end() ? found->second : defaultRule_;
    switch (rule) {
    case Rule::Ignore: return Fate::Ignored;
    // The except mark counts only here: with rule Raise, code 3654 comes out Raised, and after
    // MarkExcepted(3654) Logged.
    case Rule::Raise: return excepted_.count(code) != 0 ? Fate::Logged : Fate::Raised;
    case Rule::Log: break;
    }
    return Fate::Logged;
}

}  // namespace faultlib::core
