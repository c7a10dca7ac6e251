// Saving and restoring the error library's current error around clean-up code.
#include <gtest/gtest.h>

#include "abi/PString.h"
#include "diagnostics/ErrorReporting.h"
#include "diagnostics/ErrorState.h"
#include "diagnostics/Exceptions.h"
#include "tests/support/FakeErrorLibrary.h"

using namespace diagnostics;

namespace {

struct ErrorStateFixture : ::testing::Test {
    testing_support::FakeErrorLibrary Lib;
    ErrorInfo& Info() { return *reinterpret_cast<ErrorInfo*>(Lib.Block().data()); }
    void SetUp() override { InitErrorReporting(); }
};

}  // namespace

TEST_F(ErrorStateFixture, RestoreBringsBackTheCurrentErrorWithAnEmptySlot)
{
    Info().InfoCode = 3654;
    StorePString(Info().InfoText, "before");
    Lib.Block()[400] = 0x5A;  // beyond the known head: the whole block is kept
    {
        PreservedErrorState preserved;
        ReportError(137, "during clean-up");
        EXPECT_EQ(Info().InfoCode, 137);
        Lib.Block()[400] = 0;
    }
    EXPECT_EQ(Info().InfoCode, 3654);
    EXPECT_EQ(LoadPString(Info().InfoText), "before");
    EXPECT_EQ(Lib.Block()[400], 0x5A);
    EXPECT_EQ(Info().InfoExceptionSlot, 0u);
}

TEST_F(ErrorStateFixture, SnapshotInsideAHandlerHoldsTheExceptionUntilRestored)
{
    ErrorStateSnapshot snapshot;
    try {
        throw ProcessErrorException(9, "held");
    } catch (...) {
        SaveErrorState(snapshot);
    }
    ASSERT_TRUE(snapshot.Saved());
    ASSERT_TRUE(snapshot.Held);
    EXPECT_NE(reinterpret_cast<const ErrorInfo*>(snapshot.Block())->InfoExceptionSlot, 0u);
    try {
        std::rethrow_exception(snapshot.Held);
    } catch (const ProcessErrorException& e) {
        EXPECT_STREQ(e.what(), "QEVERR(9):held");
    }
    RestoreErrorState(snapshot);
    EXPECT_EQ(Info().InfoExceptionSlot, 0u);
    EXPECT_FALSE(snapshot.Held) << "the restore ends the snapshot's hold";
}

TEST_F(ErrorStateFixture, SnapshotOutsideAHandlerHoldsNothing)
{
    ErrorStateSnapshot snapshot;
    SaveErrorState(snapshot);
    EXPECT_FALSE(snapshot.Held);
    EXPECT_EQ(snapshot.Size(), 512u);
    RestoreErrorState(snapshot);
}

// A library whose block is larger than the snapshot's own room is saved and restored whole.
TEST_F(ErrorStateFixture, ALargerBlockIsKeptWhole)
{
    Lib.InfoSize = 4096;
    InitErrorReporting();
    Lib.Block()[4000] = 0x77;
    {
        PreservedErrorState preserved;
        Lib.Block()[4000] = 0;
        ReportError(137, "during clean-up");
    }
    EXPECT_EQ(Lib.Block()[4000], 0x77);
    Lib.InfoSize = 512;
    InitErrorReporting();
}

// A snapshot that was never saved (the library raised while it was taken) restores nothing.
TEST_F(ErrorStateFixture, AnUnsavedSnapshotRestoresNothing)
{
    Info().InfoCode = 5;
    ErrorStateSnapshot snapshot;
    RestoreErrorState(snapshot);
    EXPECT_EQ(Info().InfoCode, 5);
}
