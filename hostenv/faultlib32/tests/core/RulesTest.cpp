// Which reports are ignored, logged or raised.
#include "hostenv/faultlib32/core/Rules.h"

#include <gtest/gtest.h>

#include <functional>

namespace faultlib::core {
namespace {

// Checks how a RuleTable turns rules, a default rule and per-code marks into the fate of a report,
// and how rule words and numbers are read. The first test is a list of cases: each Setup fills a
// fresh table, Decide is asked about kCode, and the answer is compared by name. The second feeds
// good and bad input to RuleFromName and RuleFromNumber and looks at the rule they give only where
// the input is a known one.
constexpr std::int32_t kCode = 3654;
// Decide is never asked about this code; it shows that rules and marks stay with the code they
// were set for.
constexpr std::int32_t kOther = 3658;

// Fates are compared as text so that a failing case prints words such as "logged" and "raised"
// instead of bare enum values.
const char* FateName(Fate fate)
{
    switch (fate) {
    case Fate::Ignored: return "ignored";
    case Fate::Logged: return "logged";
    case Fate::Raised: return "raised";
    }
    // Reached only by a value outside the three enumerators. No expected name is "?", so such a
    // fate fails its case.
    return "?";
}

struct DecideCase {
    const char* Name;
    std::function<void(RuleTable&)> Setup;
    Fate Expected;  // for kCode
};

TEST(RuleTableTest, DecidesByRuleDefaultAndMarks)
{
    const DecideCase cases[] = {
        {"nothing set: logged", [](RuleTable&) {}, Fate::Logged},
        {"own rule raise", [](RuleTable& t) { t.SetRule(kCode, Rule::Raise); }, Fate::Raised},
        {"own rule ignore", [](RuleTable& t) { t.SetRule(kCode, Rule::Ignore); }, Fate::Ignored},
        {"default raise", [](RuleTable& t) { t.SetDefaultRule(Rule::Raise); }, Fate::Raised},
        {"default ignore", [](RuleTable& t) { t.SetDefaultRule(Rule::Ignore); }, Fate::Ignored},
        {"own rule log beats default ignore",
         [](RuleTable& t) {
             t.SetDefaultRule(Rule::Ignore);
             t.SetRule(kCode, Rule::Log);
         },
         Fate::Logged},
        {"rule of another code does not apply", [](RuleTable& t) { t.SetRule(kOther, Rule::Raise); }, Fate::Logged},
        {"removed rule falls back to default",
         [](RuleTable& t) {
             t.SetDefaultRule(Rule::Raise);
             // While this rule stands the fate would be logged, so the expected raise shows that
             // ClearRule removed it and the default took over.
             t.SetRule(kCode, Rule::Log);
             t.ClearRule(kCode);
         },
         Fate::Raised},
        {"ignore mark beats rule raise",
         [](RuleTable& t) {
             t.SetRule(kCode, Rule::Raise);
             t.MarkIgnored(kCode);
         },
         Fate::Ignored},
        {"ignore mark beats rule log",
         [](RuleTable& t) {
             t.SetRule(kCode, Rule::Log);
             t.MarkIgnored(kCode);
         },
         Fate::Ignored},
        {"except mark keeps rule raise from raising",
         [](RuleTable& t) {
             t.SetRule(kCode, Rule::Raise);
             t.MarkExcepted(kCode);
         },
         Fate::Logged},
        {"except mark keeps default raise from raising",
         [](RuleTable& t) {
             t.SetDefaultRule(Rule::Raise);
             t.MarkExcepted(kCode);
         },
         Fate::Logged},
        // Excepting only takes raising away; it does not bring back an ignored code.
        {"except mark leaves rule ignore ignored",
         [](RuleTable& t) {
             t.SetRule(kCode, Rule::Ignore);
             t.MarkExcepted(kCode);
         },
         Fate::Ignored},
        {"both marks: ignore wins",
         [](RuleTable& t) {
             // Alone, this mark would leave the code logged, as no rule is set; the ignore mark
             // added after it decides.
             t.MarkExcepted(kCode);
             t.MarkIgnored(kCode);
         },
         Fate::Ignored},
        {"marks of another code do not apply",
         [](RuleTable& t) {
             t.SetRule(kCode, Rule::Raise);
             t.MarkIgnored(kOther);
             t.MarkExcepted(kOther);
         },
         Fate::Raised},
        {"cleared marks: the rule applies again",
         [](RuleTable& t) {
             t.SetRule(kCode, Rule::Raise);
             t.MarkIgnored(kCode);
             t.MarkExcepted(kCode);
             // One call must drop both marks: a leftover ignore mark would give ignored, a
             // leftover except mark logged.
             t.ClearMarks(kCode);
         },
         Fate::Raised},
        {"clearing marks keeps the rule",
         [](RuleTable& t) {
             t.SetRule(kCode, Rule::Ignore);
             t.ClearMarks(kCode);
         },
         Fate::Ignored},
        {"reset drops marks and old rules, installs its own",
         [](RuleTable& t) {
             // If this mark outlived Reset, it would beat the new raise rule and the fate would be
             // ignored.
             t.MarkIgnored(kCode);
             t.SetRule(kOther, Rule::Ignore);
             t.Reset({{kCode, Rule::Raise}}, Rule::Log);
         },
         Fate::Raised},
        {"reset installs its default rule",
         [](RuleTable& t) {
             // An own rule beats the default, so Reset must drop this one for its new default to
             // show.
             t.SetRule(kCode, Rule::Log);
             t.Reset({}, Rule::Ignore);
         },
         Fate::Ignored},
    };
    for (const DecideCase& c : cases) {
        // A new table for each case keeps rules and marks of one case out of the next.
        RuleTable table;
        c.Setup(table);
        EXPECT_STREQ(FateName(table.Decide(kCode)), FateName(c.Expected)) << c.Name;
    }
}

TEST(RuleTableTest, ReadsRuleNamesAndNumbers)
{
    struct NameCase {
        const char* Text;
        bool Known;
        Rule Expected;
    };
    // Words match in any case but only as a whole: "IGNORE" is read, while "raised" and "lo" are
    // not taken for "raise" and "log".
    const NameCase names[] = {
        {"log", true, Rule::Log},      {"IGNORE", true, Rule::Ignore}, {"Raise", true, Rule::Raise},
        {"", false, Rule::Log},        {"raised", false, Rule::Log},   {"lo", false, Rule::Log},
        {"2", false, Rule::Log},  // numbers are for the control interface, not the settings
    };
    for (const NameCase& c : names) {
        Rule rule = Rule::Log;
        EXPECT_EQ(RuleFromName(c.Text, rule), c.Known) << '"' << c.Text << '"';
        if (c.Known) {
            EXPECT_EQ(rule, c.Expected) << '"' << c.Text << '"';
        }
    }

    struct NumberCase {
        std::int32_t Number;
        bool Known;
        Rule Expected;
    };
    // Only 0 to 2 are rules; 3 and -1 are the nearest misses. The lowest int32 is written as a
    // subtraction because 2147483648 does not fit a 32-bit int.
    const NumberCase numbers[] = {{0, true, Rule::Log},  {1, true, Rule::Ignore}, {2, true, Rule::Raise},
                                  {3, false, Rule::Log}, {-1, false, Rule::Log},  {-2147483647 - 1, false, Rule::Log}};
    for (const NumberCase& c : numbers) {
        Rule rule = Rule::Log;
        EXPECT_EQ(RuleFromNumber(c.Number, rule), c.Known) << c.Number;
        if (c.Known) {
            EXPECT_EQ(rule, c.Expected) << c.Number;
        }
    }
}

}  // namespace
}  // namespace faultlib::core
