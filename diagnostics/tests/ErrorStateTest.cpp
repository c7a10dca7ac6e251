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
    std::unique_ptr<ErrorStateSnapshot> snapshot;
    try {
        throw ProcessErrorException(9, "held");
    } catch (...) {
        snapshot = SaveErrorState();
    }
    ASSERT_TRUE(snapshot->Held);
    EXPECT_NE(reinterpret_cast<ErrorInfo*>(snapshot->Block.data())->InfoExceptionSlot, 0u);
    try {
        std::rethrow_exception(snapshot->Held);
    } catch (const ProcessErrorException& e) {
        EXPECT_STREQ(e.what(), "QEVERR(9):held");
    }
    RestoreErrorState(std::move(snapshot));
    EXPECT_EQ(Info().InfoExceptionSlot, 0u);
}

TEST_F(ErrorStateFixture, SnapshotOutsideAHandlerHoldsNothing)
{
    auto snapshot = SaveErrorState();
    EXPECT_FALSE(snapshot->Held);
    EXPECT_EQ(snapshot->Block.size(), 512u);
    RestoreErrorState(std::move(snapshot));
}
