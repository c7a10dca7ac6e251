// Lines an outlet could not take: counted, each cause noted once, told with the next line.
#include <gtest/gtest.h>

#include <string>

#include "hostenv/common/LostLines.h"

namespace hostenv {
namespace {

TEST(LostLinesTest, NotesEachCauseOnceAndCountsEveryLine)
{
    LostLines lost;
    EXPECT_EQ(lost.Notice(), "") << "nothing lost yet";
    const std::string note = lost.Lost("C:\\pos\\x.log", "Access denied. (system error 5)");
    EXPECT_EQ(note, "cannot write C:\\pos\\x.log: Access denied. (system error 5); its lines are lost until it "
                    "can be written again, and the next line written says how many");
    EXPECT_EQ(lost.Notice(), "1 line lost before this one: C:\\pos\\x.log could not be written: Access denied. "
                             "(system error 5)");
    EXPECT_EQ(lost.Lost("C:\\pos\\x.log", "Access denied. (system error 5)"), "") << "the same cause again";
    EXPECT_NE(lost.Lost("C:\\pos\\x.log", "The disk is full. (system error 112)"), "") << "a new reason";
    EXPECT_NE(lost.Lost("D:\\y.log", "Access denied. (system error 5)"), "") << "a new target";
    EXPECT_EQ(lost.Count(), 4u);
    EXPECT_EQ(lost.Notice(), "4 lines lost before this one: D:\\y.log could not be written: Access denied. "
                             "(system error 5)")
        << "the latest loss says why";
}

TEST(LostLinesTest, ToldLinesAreNoLongerCountedButTheCausesStayNoted)
{
    LostLines lost;
    (void)lost.Lost("a.log", "why");
    (void)lost.Lost("a.log", "why");
    lost.Told(1);  // a third line was lost while the notice for the first went out
    EXPECT_EQ(lost.Count(), 1u);
    lost.Told(5);
    EXPECT_EQ(lost.Count(), 0u) << "never below 0";
    EXPECT_EQ(lost.Notice(), "");
    EXPECT_EQ(lost.Lost("a.log", "why"), "") << "noted before the lines were told";
    lost.Clear();
    EXPECT_EQ(lost.Count(), 0u);
    EXPECT_NE(lost.Lost("a.log", "why"), "") << "noted again after Clear";
}

TEST(LostLinesTest, ManyCausesAreCountedButOnlyTheFirstOnesNoted)
{
    LostLines lost;
    int notes = 0;
    for (int i = 0; i < 100; ++i)
        notes += lost.Lost("f" + std::to_string(i) + ".log", "why").empty() ? 0 : 1;
    EXPECT_EQ(notes, 32);
    EXPECT_EQ(lost.Count(), 100u);
}

}  // namespace
}  // namespace hostenv
