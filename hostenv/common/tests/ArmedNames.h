// The check each host library's test makes of the names of its arming: every exported name
// finds the function of its ordinal and arms that function alone; near misses find none.  For
// the libraries' native tests; header-only.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "hostenv/common/RaiseArming.h"

namespace hostenv::testing {

// One exported name of an interface and its ordinal.
struct ExportedName {
    const char* Name;
    std::int32_t Ordinal;
};

// arming: the library's, nothing armed; byName: the library's lookup of a function by name;
// known: all its exported names; anyFilter: the filter that every call passes; call: what a
// call brings.
template <class Arming, std::size_t N>
void ExpectEachNameArmsItsFunctionAlone(Arming& arming,
                                        std::optional<typename Arming::Function> (*byName)(std::string_view),
                                        const ExportedName (&known)[N], std::initializer_list<const char*> nearMisses,
                                        std::int32_t anyFilter, typename Arming::Call call)
{
    using Function = typename Arming::Function;
    for (const ExportedName& row : known) {
        const std::optional<Function> found = byName(row.Name);
        ASSERT_TRUE(found.has_value()) << row.Name;
        EXPECT_EQ(static_cast<std::int32_t>(*found), row.Ordinal) << row.Name;
    }
    for (const char* wrong : nearMisses)
        EXPECT_FALSE(byName(wrong).has_value()) << '"' << wrong << '"';

    for (const ExportedName& armed : known) {
        arming.DisarmAll();
        arming.Arm(armed.Name, anyFilter, static_cast<std::int32_t>(RaisePoint::OnEntry), 1);
        for (const ExportedName& other : known) {
            EXPECT_EQ(arming.MayRaise(static_cast<Function>(other.Ordinal)), other.Ordinal == armed.Ordinal)
                << armed.Name << " armed, " << other.Name;
        }
        EXPECT_TRUE(arming.TakeRaise(static_cast<Function>(armed.Ordinal), RaisePoint::OnEntry, call)) << armed.Name;
    }
}

}  // namespace hostenv::testing
