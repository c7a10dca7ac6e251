// The host libraries' shared arming of raises, on an interface of three functions: points,
// counts, replacing and disarming, and the lock it holds around all but MayRaise.  The
// libraries' own tests check their names and filters.  Native.
#include "hostenv/common/RaiseArming.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <utility>

namespace hostenv {
namespace {

enum class Function : std::int32_t { First = 1, Second = 2, Third = 3 };

// A call brings a number; it passes a filter of that number, or of 0 (any call).
struct ThreeFunctions {
    using Function = hostenv::Function;
    using Call = std::int32_t;
    static constexpr std::string_view kFunctionNames[] = {"First", "Second", "Third"};
    static bool Passes(Function, std::int32_t filter, std::int32_t call) noexcept
    {
        return filter == 0 || filter == call;
    }
};

// Counts its takings and fails a test that takes it twice or releases it untaken.
class CheckedLock {
public:
    void Acquire()
    {
        EXPECT_FALSE(held_) << "taken again while held";
        held_ = true;
        ++takings_;
    }
    void Release()
    {
        EXPECT_TRUE(held_) << "released while not held";
        held_ = false;
    }
    bool Held() const { return held_; }
    int Takings() const { return takings_; }

private:
    bool held_ = false;
    int takings_ = 0;
};

class CheckedHold {
public:
    explicit CheckedHold(CheckedLock& lock) : lock_(lock) { lock_.Acquire(); }
    ~CheckedHold() { lock_.Release(); }
    CheckedHold(const CheckedHold&) = delete;
    CheckedHold& operator=(const CheckedHold&) = delete;

private:
    CheckedLock& lock_;
};

using Arming = LockedRaiseArming<ThreeFunctions, CheckedLock, CheckedHold>;

constexpr std::int32_t kEntry = static_cast<std::int32_t>(RaisePoint::OnEntry);
constexpr std::int32_t kReturn = static_cast<std::int32_t>(RaisePoint::OnReturn);
constexpr std::int32_t kAny = 0;
constexpr std::int32_t kCall = 7;

struct ArmingTest : ::testing::Test {
    CheckedLock Lock;
    Arming Armed{Lock};
};

TEST_F(ArmingTest, RaisesAtTheArmedPointOnly)
{
    const struct {
        const char* Name;
        std::int32_t When;
        RaisePoint At;
        bool Raises;
    } cases[] = {
        {"entry armed, entry reached", kEntry, RaisePoint::OnEntry, true},
        {"entry armed, return reached", kEntry, RaisePoint::OnReturn, false},
        {"return armed, entry reached", kReturn, RaisePoint::OnEntry, false},
        {"return armed, return reached", kReturn, RaisePoint::OnReturn, true},
        {"when 2 is no point", 2, RaisePoint::OnEntry, false},
        {"when -1 is no point", -1, RaisePoint::OnReturn, false},
    };
    for (const auto& row : cases) {
        CheckedLock lock;
        Arming arming(lock);
        arming.Arm("Second", kAny, row.When, 1);
        EXPECT_EQ(arming.TakeRaise(Function::Second, row.At, kCall), row.Raises) << row.Name;
        EXPECT_EQ(arming.RaiseCount(), row.Raises ? 1 : 0) << row.Name;
    }
}

TEST_F(ArmingTest, CountsDownAndDisarmsAfterTheLastRaise)
{
    Armed.Arm("Third", kCall, kReturn, 2);
    EXPECT_FALSE(Armed.TakeRaise(Function::Third, RaisePoint::OnReturn, kCall + 1)) << "a call the filter stops";
    EXPECT_TRUE(Armed.TakeRaise(Function::Third, RaisePoint::OnReturn, kCall));
    EXPECT_FALSE(Armed.TakeRaise(Function::Third, RaisePoint::OnEntry, kCall)) << "other point";
    EXPECT_TRUE(Armed.MayRaise(Function::Third)) << "a call that did not match used up the count";
    EXPECT_TRUE(Armed.TakeRaise(Function::Third, RaisePoint::OnReturn, kCall));
    EXPECT_FALSE(Armed.MayRaise(Function::Third));
    EXPECT_FALSE(Armed.TakeRaise(Function::Third, RaisePoint::OnReturn, kCall));
    EXPECT_EQ(Armed.RaiseCount(), 2);
}

TEST_F(ArmingTest, ArmingAgainReplacesTheEarlierArming)
{
    Armed.Arm("First", kCall, kEntry, 5);
    Armed.Arm("First", 9, kReturn, 1);
    EXPECT_FALSE(Armed.TakeRaise(Function::First, RaisePoint::OnEntry, kCall)) << "old point and filter";
    EXPECT_FALSE(Armed.TakeRaise(Function::First, RaisePoint::OnReturn, kCall)) << "old filter";
    EXPECT_TRUE(Armed.TakeRaise(Function::First, RaisePoint::OnReturn, 9));
    EXPECT_FALSE(Armed.TakeRaise(Function::First, RaisePoint::OnReturn, 9)) << "old count";
}

// Each way of taking an arming back, on two functions armed at once: only what it names goes.
TEST_F(ArmingTest, DisarmsWhatIsNamedAndEverythingForNoName)
{
    const struct {
        const char* Name;
        const char* Function;
        std::int32_t Filter, When, Count;
        bool KeepsOther, KeepsCount;
    } cases[] = {
        {"count 0", "Third", kAny, kEntry, 0, true, true},
        {"count -1", "Third", kAny, kReturn, -1, true, true},
        {"most negative count", "Third", kCall, kEntry, INT_MIN, true, true},
        {"null name", nullptr, kAny, kEntry, 1, false, false},
        {"empty name", "", kCall, kReturn, 3, false, false},
    };
    for (const auto& row : cases) {
        CheckedLock lock;
        Arming arming(lock);
        arming.Arm("Third", kAny, kEntry, 2);
        arming.Arm("First", kAny, kEntry, 2);
        ASSERT_TRUE(arming.TakeRaise(Function::First, RaisePoint::OnEntry, kCall));
        arming.Arm(row.Function, row.Filter, row.When, row.Count);
        EXPECT_FALSE(arming.MayRaise(Function::Third)) << row.Name;
        EXPECT_FALSE(arming.TakeRaise(Function::Third, RaisePoint::OnEntry, kCall)) << row.Name;
        EXPECT_EQ(arming.TakeRaise(Function::First, RaisePoint::OnEntry, kCall), row.KeepsOther) << row.Name;
        EXPECT_EQ(arming.RaiseCount(), row.KeepsCount ? 2 : 0) << row.Name;
    }
}

TEST_F(ArmingTest, UnknownNameOrPointLeavesTheArmingAsItWas)
{
    for (const auto& [name, when] :
         {std::pair<const char*, std::int32_t>{"Fourth", kEntry}, {"first", kEntry}, {"Second", 7}}) {
        CheckedLock lock;
        Arming arming(lock);
        arming.Arm("Second", kAny, kReturn, 1);
        arming.Arm(name, kAny, when, 0);
        EXPECT_TRUE(arming.TakeRaise(Function::Second, RaisePoint::OnReturn, kCall)) << name << ", " << when;
    }
}

TEST_F(ArmingTest, HoldsTheLockInEveryCallButMayRaise)
{
    Armed.Arm("First", kAny, kEntry, 1);
    EXPECT_EQ(Lock.Takings(), 1);
    EXPECT_TRUE(Armed.MayRaise(Function::First));
    EXPECT_EQ(Lock.Takings(), 1) << "MayRaise is the unarmed path: no lock";
    EXPECT_TRUE(Armed.TakeRaise(Function::First, RaisePoint::OnEntry, kCall));
    EXPECT_EQ(Armed.RaiseCount(), 1);
    Armed.DisarmAll();
    EXPECT_EQ(Lock.Takings(), 4);
    EXPECT_FALSE(Lock.Held()) << "let go before the library raises";
    EXPECT_EQ(Armed.RaiseCount(), 0);
}

}  // namespace
}  // namespace hostenv
