// What leaves the driver at an exception boundary, and the keeping of each thread's last one.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "diagnostics/BoundaryDecision.h"
#include "diagnostics/ExceptionBoundary.h"
#include "diagnostics/Exceptions.h"

using namespace diagnostics;

namespace {

// Checks what DecideLeaving makes of an exception on its way out of the driver, and how
// ThreadExceptions keeps one exception for each thread number. Thrown really throws an object and
// catches it again, so both tests can work on finished exception pointers outside a handler. A
// foreign structured exception must come back as its record without an object, the other kinds as
// an object whose code, text and address are compared. The thread numbers are plain values, so no
// thread is started.
template <class Exception>
std::exception_ptr Thrown(Exception&& exception)
{
    try {
        // The forward moves a temporary into the throw; the driver's exceptions have a deleted
        // copy constructor and could not be thrown from the named parameter otherwise.
        throw std::forward<Exception>(exception);
    } catch (...) {
        return std::current_exception();
    }
}

struct Fallback {
    // Built before a decision is asked for and handed over by address; the rows of the test expect
    // an object of their own instead of this one.
    ProcessErrorException Object{kInternalErrorCode, "Internal driver error: out of memory"};
};

}  // namespace

TEST(BoundaryDecision, EachKindOfExceptionLeavesAsItShould)
{
    Fallback fallback;
    StructuredExceptionRecord record{};
    record.Code = 0xE0001234u;
    record.Flags = 1;
    record.ParameterCount = 2;
    record.Parameters[0] = 7;
    record.Parameters[1] = 8;

    const LeavingException foreign = DecideLeaving(Thrown(ForeignException(record)), &fallback.Object);
    EXPECT_TRUE(foreign.Foreign) << "a library's structured exception leaves as it came";
    EXPECT_EQ(foreign.Record.Code, 0xE0001234u);
    EXPECT_EQ(foreign.Record.Flags, 1u);
    EXPECT_EQ(foreign.Record.ParameterCount, 2u);
    EXPECT_EQ(foreign.Record.Parameters[1], 8u);
    EXPECT_FALSE(foreign.Object);

    struct Row {
        const char* Why;
        std::exception_ptr Exception;
        std::int32_t Code;
        std::string Text;
        std::uintptr_t Address;
    };
    // Only the first row carries a raise address, 0x4711; exceptions that become the internal
    // error have none to hand on and must show 0.
    const Row rows[] = {
        {"a raised report leaves as itself", Thrown(ProcessErrorException(3654, "Illegal printer handle 9", 0x4711)),
         3654, BuildErrorMessage(3654, "Illegal printer handle 9"), 0x4711},
        {"another C++ exception becomes the internal error", Thrown(std::runtime_error("probe failure")),
         kInternalErrorCode, BuildErrorMessage(kInternalErrorCode, "Internal driver error: probe failure"), 0},
        {"so does an exception of no standard class", Thrown(42), kInternalErrorCode,
         BuildErrorMessage(kInternalErrorCode, "Internal driver error: Unknown exception"), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Why);
        const LeavingException leaving = DecideLeaving(row.Exception, &fallback.Object);
        EXPECT_FALSE(leaving.Foreign);
        ASSERT_TRUE(leaving.Object);
        ASSERT_NE(leaving.Info, nullptr);
        EXPECT_NE(leaving.Info, &fallback.Object);
        EXPECT_EQ(leaving.Info->GetErrorCode(), row.Code);
        EXPECT_EQ(std::string(leaving.Info->GetErrorText()), row.Text);
        EXPECT_EQ(leaving.Address, row.Address);
    }
}

TEST(BoundaryDecision, EachThreadKeepsOnlyItsLastException)
{
    ThreadExceptions kept;
    std::exception_ptr first = Thrown(ProcessErrorException(1, "first"));
    std::exception_ptr second = Thrown(ProcessErrorException(2, "second"));
    std::exception_ptr other = Thrown(ProcessErrorException(3, "other thread"));
    ASSERT_TRUE(kept.Keep(10, first));
    ASSERT_TRUE(kept.Keep(11, other));
    EXPECT_EQ(kept.Size(), 2u);
    ASSERT_TRUE(kept.Keep(10, second)) << "the thread's next one takes the place of its first";
    EXPECT_EQ(kept.Size(), 2u);
    // Only thread 10's entry goes, so the count falls from 2 to 1 and thread 11's exception stays;
    // releasing 10 again or the unknown 99 must not touch it.
    kept.Release(10);
    EXPECT_EQ(kept.Size(), 1u);
    kept.Release(10);  // nothing kept any more: nothing happens
    kept.Release(99);
    EXPECT_EQ(kept.Size(), 1u);
}
